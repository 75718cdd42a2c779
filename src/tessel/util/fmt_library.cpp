// {fmt}'s compiled part, built into the library instead of linked from the system's shared libfmt:
// the module then needs no {fmt} at run time. Outside header-only mode format-inl.h defines the
// library's functions out of line, once, here; the templates that the headers declare but leave to
// the library are instantiated here for char, the only character type the project formats. A clang
// build links the shared libfmt instead (CMakeLists.txt: clang's build of this part writes -1.25f
// as "-1").
#if !defined(__clang__)
#include <fmt/format-inl.h>

FMT_BEGIN_NAMESPACE
namespace detail {
template FMT_API auto dragonbox::to_decimal(float x) noexcept -> dragonbox::decimal_fp<float>;
template FMT_API auto dragonbox::to_decimal(double x) noexcept -> dragonbox::decimal_fp<double>;
template FMT_API locale_ref::locale_ref(const std::locale& loc);
template FMT_API auto locale_ref::get<std::locale>() const -> std::locale;
template FMT_API auto thousands_sep_impl(locale_ref) -> thousands_sep_result<char>;
template FMT_API auto decimal_point_impl(locale_ref) -> char;
template FMT_API void buffer<char>::append(const char*, const char*);
template FMT_API void vformat_to(buffer<char>&, string_view, basic_format_args<FMT_BUFFER_CONTEXT(char)>, locale_ref);
}  // namespace detail
FMT_END_NAMESPACE
#endif
