#include "system/one_based.h"

#include <cstdio>
#include <cstdlib>

namespace quellix {

void Index_Out_Of_Bounds(std::int64_t index, std::int64_t lower, std::int64_t upper, int axis) {
  std::fprintf(stderr, "index %lld outside %lld..%lld (axis %d)\n", static_cast<long long>(index),
               static_cast<long long>(lower), static_cast<long long>(upper), axis);
  std::fflush(stderr);
  std::abort();
}

}  // namespace quellix
