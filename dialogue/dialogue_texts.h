// The texts that the dialogue writes around its figures, as the bytes it writes: the prompts in
// code page 1251 and the answer line's labels.
#ifndef MIXCALC_DIALOGUE_DIALOGUE_TEXTS_H_
#define MIXCALC_DIALOGUE_DIALOGUE_TEXTS_H_

namespace mixcalc::dialogue {

// "Введите объем и температуру 1й жидкости: "; the second prompt differs only in the digit.
inline constexpr char kFirstPrompt[] =
    "\xC2\xE2\xE5\xE4\xE8\xF2\xE5 \xEE\xE1\xFA\xE5\xEC \xE8 "
    "\xF2\xE5\xEC\xEF\xE5\xF0\xE0\xF2\xF3\xF0\xF3 1\xE9 \xE6\xE8\xE4\xEA\xEE\xF1\xF2\xE8: ";
inline constexpr char kSecondPrompt[] =
    "\xC2\xE2\xE5\xE4\xE8\xF2\xE5 \xEE\xE1\xFA\xE5\xEC \xE8 "
    "\xF2\xE5\xEC\xEF\xE5\xF0\xE0\xF2\xF3\xF0\xF3 2\xE9 \xE6\xE8\xE4\xEA\xEE\xF1\xF2\xE8: ";
static_assert(sizeof kFirstPrompt - 1 == 41 && sizeof kSecondPrompt - 1 == 41);

// The answer line: "v= ", the volume, "; t= ", the temperature, CR LF.
inline constexpr char kVolumeLabel[] = "v= ";
inline constexpr char kTemperatureLabel[] = "; t= ";

}  // namespace mixcalc::dialogue

#endif  // MIXCALC_DIALOGUE_DIALOGUE_TEXTS_H_
