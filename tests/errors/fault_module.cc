// A library of its own for the fault tests: its one function reads the int at the address it is
// given, and that read is the function's first instruction, so a bad address faults at a known
// offset inside a module that is not the program.
asm(R"(
  .text
  .globl mixcalc_read_in_library
  .type mixcalc_read_in_library, @function
mixcalc_read_in_library:
  movl (%rdi), %eax
  ret
  .size mixcalc_read_in_library, . - mixcalc_read_in_library
)");
