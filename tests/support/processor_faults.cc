// The instructions of processor_faults.h, in assembly so that each fault comes from one known
// instruction whose address a test can name.
#include "tests/support/processor_faults.h"

// Each function's first label is its entry; the second marks the faulting instruction.
#if defined(__x86_64__)
asm(R"(
  .text
  .globl mixcalc_read_int, mixcalc_read_int_load, mixcalc_run_undefined, mixcalc_undefined_place
  .type mixcalc_read_int, @function
mixcalc_read_int:
mixcalc_read_int_load:
  movl (%rdi), %eax
  ret
  .type mixcalc_run_undefined, @function
mixcalc_run_undefined:
mixcalc_undefined_place:
  ud2
  ret
)");
#elif defined(__i386__)
asm(R"(
  .text
  .globl mixcalc_read_int, mixcalc_read_int_load, mixcalc_run_undefined, mixcalc_undefined_place
  .type mixcalc_read_int, @function
mixcalc_read_int:
  movl 4(%esp), %eax
mixcalc_read_int_load:
  movl (%eax), %eax
  ret
  .type mixcalc_run_undefined, @function
mixcalc_run_undefined:
mixcalc_undefined_place:
  ud2
  ret
)");
#elif defined(__aarch64__)
// UDF #0, the permanently undefined instruction.
asm(R"(
  .text
  .globl mixcalc_read_int, mixcalc_read_int_load, mixcalc_run_undefined, mixcalc_undefined_place
  .type mixcalc_read_int, %function
mixcalc_read_int:
mixcalc_read_int_load:
  ldr w0, [x0]
  ret
  .type mixcalc_run_undefined, %function
mixcalc_run_undefined:
mixcalc_undefined_place:
  .inst 0x00000000
  ret
)");
#elif defined(__arm__)
// In ARM state, whatever state the compiler's own code is in: the call interworks.
asm(R"(
  .text
  .arm
  .align 2
  .globl mixcalc_read_int, mixcalc_read_int_load, mixcalc_run_undefined, mixcalc_undefined_place
  .type mixcalc_read_int, %function
mixcalc_read_int:
mixcalc_read_int_load:
  ldr r0, [r0]
  bx lr
  .type mixcalc_run_undefined, %function
mixcalc_run_undefined:
mixcalc_undefined_place:
  udf #0
  bx lr
)");
#elif defined(__mips__)
// Opcode 0x3B is reserved before release 6.
asm(R"(
  .text
  .set push
  .set noreorder
  .globl mixcalc_read_int, mixcalc_read_int_load, mixcalc_run_undefined, mixcalc_undefined_place
  .type mixcalc_read_int, @function
mixcalc_read_int:
mixcalc_read_int_load:
  lw $2, 0($4)
  jr $31
  nop
  .type mixcalc_run_undefined, @function
mixcalc_run_undefined:
mixcalc_undefined_place:
  .word 0xEC000000
  jr $31
  nop
  .set pop
)");
#elif defined(__powerpc64__)
// Opcode 0 is illegal.
asm(R"(
  .text
  .globl mixcalc_read_int, mixcalc_read_int_load, mixcalc_run_undefined, mixcalc_undefined_place
  .type mixcalc_read_int, @function
mixcalc_read_int:
mixcalc_read_int_load:
  lwz 3, 0(3)
  blr
  .type mixcalc_run_undefined, @function
mixcalc_run_undefined:
mixcalc_undefined_place:
  .long 0
  blr
)");
#elif defined(__s390x__)
// Opcode 0 is illegal.
asm(R"(
  .text
  .globl mixcalc_read_int, mixcalc_read_int_load, mixcalc_run_undefined, mixcalc_undefined_place
  .type mixcalc_read_int, @function
mixcalc_read_int:
mixcalc_read_int_load:
  l %r2, 0(%r2)
  br %r14
  .type mixcalc_run_undefined, @function
mixcalc_run_undefined:
mixcalc_undefined_place:
  .short 0
  br %r14
)");
#elif defined(__riscv)
asm(R"(
  .text
  .globl mixcalc_read_int, mixcalc_read_int_load, mixcalc_run_undefined, mixcalc_undefined_place
  .type mixcalc_read_int, @function
mixcalc_read_int:
mixcalc_read_int_load:
  lw a0, 0(a0)
  ret
  .type mixcalc_run_undefined, @function
mixcalc_run_undefined:
mixcalc_undefined_place:
  unimp
  ret
)");
#else
#error "no faulting instructions for this processor"
#endif
