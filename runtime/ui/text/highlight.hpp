// Colouring of source text of the runtime's own language for code editors and code blocks: one
// left-to-right scan that finds strings (with interpolations), line comments, numbers, keywords,
// type names, implicit members and function calls. Everything else keeps the base text colour.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace ui {

struct HighlightSpan {
    int64_t start = 0; // byte offsets, end exclusive
    int64_t end = 0;
    uint32_t colour = 0; // packed: red in the low byte ... alpha in the high byte
    bool operator==(const HighlightSpan&) const = default;
};

// Token classes and their colours in the light and dark theme.
enum class TokenClass { String, Comment, Number, Keyword, TypeName, ImplicitMember, FunctionCall };
uint32_t tokenColour(TokenClass token, bool dark);

// Spans in the UI thread's current appearance.
std::vector<HighlightSpan> ui_code_highlight(std::string_view text);
std::vector<HighlightSpan> ui_code_highlight(std::string_view text, bool dark);

} // namespace ui
