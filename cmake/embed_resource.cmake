# Writes a C++ file that places FILE's bytes in read-only data with the
# assembler's .incbin and registers them under NAME. The PE assembler knows
# neither .previous nor .pushsection: there the data section is left for
# .text, and the compiler, which emits top-level asm before its own code,
# names its sections again after it.
file(SIZE ${FILE} size)
string(MAKE_C_IDENTIFIER ${INDEX} sym)
file(WRITE ${OUT}.tmp
"#include \"rtl/resources.h\"
#include <cstddef>
extern \"C\" const unsigned char veloria_res_${sym}[];
__asm__(
#if defined(_WIN32)
  \".section .rdata,\\\"dr\\\"\\n\"
#else
  \".section .rodata\\n\"
#endif
  \".balign 16\\n\"
  \".globl veloria_res_${sym}\\n\"
  \"veloria_res_${sym}:\\n\"
  \".incbin \\\"${FILE}\\\"\\n\"
  \".byte 0\\n\"
#if defined(_WIN32)
  \".text\\n\");
#else
  \".previous\\n\");
#endif
namespace {
const bool registered = rtl::RegisterResource(\"${NAME}\", {veloria_res_${sym}, std::size_t{${size}}});
}
")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
