// What the fault job on Linux and WASI (faults-posix.cc, faults-wasi.cc) needs to hear from the
// descriptors. Internal to the platform layer.
#ifndef MIXCALC_PLATFORM_FAULTS_H_
#define MIXCALC_PLATFORM_FAULTS_H_

namespace mixcalc::platform::faults {

// A write failed with `error`. On Linux EPIPE and EFBIG leave the signal that the handler keeps
// blocked pending, to be dropped when the handler is removed.
void note_failed_write(int error);

}  // namespace mixcalc::platform::faults

#endif  // MIXCALC_PLATFORM_FAULTS_H_
