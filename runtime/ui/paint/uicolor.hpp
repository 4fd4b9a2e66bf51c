// UiColor: how the application names a colour (a theme colour, or red, green and blue with an
// optional opacity), and its resolution to the packed form the painter uses: red in the low byte,
// then green, blue and alpha in the high byte.
//
//     ui::UiColor accent = ui::UiColor::theme(7);            // blue, light or dark by appearance
//     ui::UiColor brick = ui::UiColor::rgb(178, 34, 34);
//     ui::UiColor glass = ui::UiColor::rgba(255, 255, 255, 0.5);
//     uint32_t packed = accent.resolve();
#pragma once

#include "rt/rt.hpp"

#include <cstdint>

namespace ui {

// Theme colour indexes (selectors 0..17).
enum ThemeColour : int32_t {
    kPrimary,
    kSecondary,
    kTertiary,
    kRed,
    kOrange,
    kYellow,
    kGreen,
    kBlue,
    kPurple,
    kPink,
    kWhite,
    kBlack,
    kClear,
    kControlFill,
    kSubtleFill,
    kAccentFill,
    kBorderColor,
    kBackground,
};

inline constexpr int32_t kSelectorRgb = 18;
inline constexpr int32_t kSelectorRgba = 19;

// Fields of the two colour records.
struct RgbFields {
    int64_t red;
    int64_t green;
    int64_t blue;
};
struct RgbaFields {
    int64_t red;
    int64_t green;
    int64_t blue;
    double opacity;
};

// The runtime's own descriptors of the two colour records (bitwise equality, nothing to retain).
const rt::TypeInfo* rgbRecordType();
const rt::TypeInfo* rgbaRecordType();

// The packed colour of a selector and record in the given appearance.
uint32_t resolveColour(int32_t selector, const rt::RecordObject* record, bool dark);
// The same in the UI thread's current appearance.
uint32_t resolveColour(int32_t selector, const rt::RecordObject* record);
// A theme colour of the first 18, packed.
uint32_t themeColour(int32_t index, bool dark);

// A colour variable: a 32-bit selector followed by the record pointer, which it owns.
class UiColor {
public:
    using RtHandle = void;

    UiColor() = default;
    static UiColor theme(int32_t index) { return UiColor(index, nullptr); }
    static UiColor rgb(int64_t red, int64_t green, int64_t blue);
    static UiColor rgba(int64_t red, int64_t green, int64_t blue, double opacity);
    // Takes over a +1 record.
    static UiColor adopt(int32_t selector, rt::RecordObject* record) { return UiColor(selector, record); }

    UiColor(const UiColor& o) : selector_(o.selector_), record_(o.record_) { rt_retain(header()); }
    UiColor(UiColor&& o) noexcept : selector_(o.selector_), record_(o.record_) { o.record_ = nullptr; }
    UiColor& operator=(UiColor o) noexcept {
        std::swap(selector_, o.selector_);
        std::swap(record_, o.record_);
        return *this;
    }
    ~UiColor() { rt_release(header()); }

    int32_t selector() const { return selector_; }
    const rt::RecordObject* record() const { return record_; }
    uint32_t resolve() const { return resolveColour(selector_, record_); }
    uint32_t resolve(bool dark) const { return resolveColour(selector_, record_, dark); }
    friend bool operator==(const UiColor& a, const UiColor& b) {
        return a.selector_ == b.selector_ && rt_record_eq(a.record_, b.record_);
    }

private:
    UiColor(int32_t selector, rt::RecordObject* record) : selector_(selector), record_(record) {}
    rt::ObjectHeader* header() const { return reinterpret_cast<rt::ObjectHeader*>(record_); }
    int32_t selector_ = 0;
    rt::RecordObject* record_ = nullptr;
};

static_assert(sizeof(UiColor) == 16);

} // namespace ui
