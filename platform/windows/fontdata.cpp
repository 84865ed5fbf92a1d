// The bundled typeface, built into the library so that text looks and measures the same
// wherever the program runs.
#include <cstddef>

#ifndef PLANIVO_FONT_REGULAR
#error "PLANIVO_FONT_REGULAR must name the regular TTF file"
#endif

// Two steps are needed: PLV_STR expands its argument before PLV_STR2 quotes it. With # alone the
// string would hold the macro's name instead of the path.
#define PLV_STR2(x) #x
#define PLV_STR(x) PLV_STR2(x)

asm(".section .rodata\n"
    ".balign 16\n"
    "plv_font_regular_begin:\n"
    ".incbin \"" PLV_STR(PLANIVO_FONT_REGULAR) "\"\n"
                                               "plv_font_regular_end:\n"
                                               ".balign 16\n"
                                               "plv_font_bold_begin:\n"
                                               ".incbin \"" PLV_STR(
                                                   PLANIVO_FONT_BOLD) "\"\n"
                                                                      "plv_font_bold_end:\n"
                                                                      ".previous\n");

extern "C" const unsigned char plv_font_regular_begin[], plv_font_regular_end[];
extern "C" const unsigned char plv_font_bold_begin[], plv_font_bold_end[];

namespace plv::gdi {

// The size is the distance between the two labels. The memory is part of the program, so callers
// must not free it.
const unsigned char* FontData(bool bold, size_t& size)
{
    const unsigned char* b = bold ? plv_font_bold_begin : plv_font_regular_begin;
    const unsigned char* e = bold ? plv_font_bold_end : plv_font_regular_end;
    size = (size_t)(e - b);
    return b;
}

}  // namespace plv::gdi
