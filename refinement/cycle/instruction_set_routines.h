// One routine compiled for the build's instruction set and, on x86-64, for AVX, AVX2 or AVX-512,
// and the form the processor can run.
#pragma once

namespace tarnvale {

// The forms of Body, a function always inlined: Base with the build's instruction set; Avx, Avx2
// and Avx512 with those enabled, so that the vectors of Body's arithmetic take the wider registers
// (the same operations, rounded apart in every form where the source builds with -ffp-contract=off).
template <auto Body, class Routine = decltype(Body)>
struct Instruction_Set_Forms;
template <auto Body, class Result, class... Args>
struct Instruction_Set_Forms<Body, Result (*)(Args...)> {
  static Result Base(Args... args) { return Body(args...); }
#if defined(__x86_64__)
  [[gnu::target("avx")]] static Result Avx(Args... args) { return Body(args...); }
  [[gnu::target("avx2")]] static Result Avx2(Args... args) { return Body(args...); }
  [[gnu::target("avx512f")]] static Result Avx512(Args... args) { return Body(args...); }
#endif
};

// Body's Avx form where the processor has AVX, else its Base form (chosen at the first call).
template <auto Body>
decltype(Body) With_Avx() {
  using Forms = Instruction_Set_Forms<Body>;
#if defined(__x86_64__)
  static const decltype(Body) routine = __builtin_cpu_supports("avx") ? Forms::Avx : Forms::Base;
#else
  static const decltype(Body) routine = Forms::Base;
#endif
  return routine;
}

// Body's Avx2 form where the processor has AVX2, else its Base form (chosen at the first call).
template <auto Body>
decltype(Body) With_Avx2() {
  using Forms = Instruction_Set_Forms<Body>;
#if defined(__x86_64__)
  static const decltype(Body) routine = __builtin_cpu_supports("avx2") ? Forms::Avx2 : Forms::Base;
#else
  static const decltype(Body) routine = Forms::Base;
#endif
  return routine;
}

// Body's Avx512 form where the processor has AVX-512, else its Avx form where it has AVX, else its
// Base form (chosen at the first call).
template <auto Body>
decltype(Body) With_Avx512() {
  using Forms = Instruction_Set_Forms<Body>;
#if defined(__x86_64__)
  static const decltype(Body) routine = __builtin_cpu_supports("avx512f") ? Forms::Avx512
                                        : __builtin_cpu_supports("avx")   ? Forms::Avx
                                                                          : Forms::Base;
#else
  static const decltype(Body) routine = Forms::Base;
#endif
  return routine;
}

}  // namespace tarnvale
