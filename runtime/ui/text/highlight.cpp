#include "ui/text/highlight.hpp"

#include "ui/host/services.hpp"

namespace ui {

namespace {

constexpr std::string_view kKeywords[] = {
    "app",  "view",  "struct", "enum",   "interface", "fn",      "let",   "var",   "state",  "bind",
    "if",   "else",  "for",    "in",     "match",     "return",  "try",   "while", "break",  "continue",
    "true", "false", "nil",    "import", "public",    "private", "async", "await", "static",
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isIdent(char c) {
    return isLetter(c) || isDigit(c) || c == '_';
}

bool isKeyword(std::string_view word) {
    for (std::string_view k : kKeywords)
        if (k == word) return true;
    return false;
}

struct Scanner {
    std::string_view text;
    int64_t shift; // where this text starts in the outer text
    bool dark;
    std::vector<HighlightSpan>& out;

    size_t n() const { return text.size(); }
    char at(size_t i) const { return i < text.size() ? text[i] : '\0'; }
    void emit(size_t start, size_t end, TokenClass token) {
        if (end <= start) return;
        out.push_back({shift + static_cast<int64_t>(start), shift + static_cast<int64_t>(end),
                       tokenColour(token, dark)});
    }

    size_t scanString(size_t p) {
        size_t start = p, q = p + 1, end = n();
        while (true) {
            if (q >= n()) {
                end = n();
                break;
            }
            char c = text[q];
            if (c == '\\') {
                q += 2;
                continue;
            }
            if (c == '\n') {
                end = q;
                break;
            }
            if (c == '"') {
                end = q + 1;
                break;
            }
            if (c == '{') {
                emit(start, q + 1, TokenClass::String);
                size_t r = q + 1;
                int depth = 1;
                bool closed = false;
                while (r < n()) {
                    char d = text[r];
                    if (d == '\n') break;
                    if (d == '{') ++depth;
                    if (d == '}' && --depth == 0) {
                        closed = true;
                        break;
                    }
                    ++r;
                }
                Scanner inner{text.substr(q + 1, r - (q + 1)), shift + static_cast<int64_t>(q + 1), dark,
                              out};
                inner.run();
                start = r;
                q = closed ? r + 1 : r;
                continue;
            }
            ++q;
        }
        emit(start, end, TokenClass::String);
        return end;
    }

    size_t scanNumber(size_t p) {
        size_t q = p;
        char next = at(p + 1);
        if (text[p] == '0' && (next == 'b' || next == 'o' || next == 'x')) {
            q = p + 2;
            while (q < n() && isIdent(text[q]))
                ++q;
        } else {
            while (q < n()) {
                char c = text[q];
                if (isDigit(c) || c == '_') {
                    ++q;
                } else if (c == '.' && isDigit(at(q + 1))) {
                    q += 2;
                } else if ((c == 'e' || c == 'E') &&
                           (isDigit(at(q + 1)) ||
                            ((at(q + 1) == '+' || at(q + 1) == '-') && isDigit(at(q + 2))))) {
                    q += isDigit(at(q + 1)) ? 1 : 2;
                    while (q < n() && (isDigit(text[q]) || text[q] == '_'))
                        ++q;
                    break;
                } else {
                    break;
                }
            }
        }
        emit(p, q, TokenClass::Number);
        return q;
    }

    size_t scanIdentifier(size_t p) {
        size_t q = p;
        while (q < n() && isIdent(text[q]))
            ++q;
        std::string_view word = text.substr(p, q - p);
        if (isKeyword(word)) {
            emit(p, q, TokenClass::Keyword);
        } else if (word[0] >= 'A' && word[0] <= 'Z') {
            emit(p, q, TokenClass::TypeName);
        } else if (p > 0 && text[p - 1] == '.' &&
                   (p - 1 == 0 || (!isIdent(text[p - 2]) && text[p - 2] != ')'))) {
            emit(p, q, TokenClass::ImplicitMember);
        } else if (at(q) == '(') {
            emit(p, q, TokenClass::FunctionCall);
        }
        return q;
    }

    void run() {
        size_t p = 0;
        while (p < n()) {
            char c = text[p];
            if (c == '"') {
                p = scanString(p);
            } else if (c == '/' && at(p + 1) == '/') {
                size_t q = text.find('\n', p);
                if (q == std::string_view::npos) q = n();
                emit(p, q, TokenClass::Comment);
                p = q;
            } else if (isDigit(c)) {
                p = scanNumber(p);
            } else if (isLetter(c) || c == '_') {
                p = scanIdentifier(p);
            } else {
                p += static_cast<size_t>(svc::utf8Length(static_cast<unsigned char>(c)));
            }
        }
    }
};

} // namespace

uint32_t tokenColour(TokenClass token, bool dark) {
    switch (token) {
    case TokenClass::String:
        return dark ? 0xFF5D6AFC : 0xFF161AC4;
    case TokenClass::Comment:
        return dark ? 0xFF988C7F : 0xFF796C5D;
    case TokenClass::Number:
        return dark ? 0xFF69BFD0 : 0xFFCF001C;
    case TokenClass::Keyword:
        return dark ? 0xFFA35FFC : 0xFF93239B;
    case TokenClass::TypeName:
        return dark ? 0xFFFFD85D : 0xFF794F0B;
    case TokenClass::ImplicitMember:
        return dark ? 0xFFEB81B2 : 0xFFA00039;
    case TokenClass::FunctionCall:
        return dark ? 0xFFA4B767 : 0xFF746D32;
    }
    return 0;
}

std::vector<HighlightSpan> ui_code_highlight(std::string_view text, bool dark) {
    std::vector<HighlightSpan> spans;
    Scanner{text, 0, dark, spans}.run();
    return spans;
}

std::vector<HighlightSpan> ui_code_highlight(std::string_view text) {
    return ui_code_highlight(text, svc::ui_is_dark());
}

} // namespace ui
