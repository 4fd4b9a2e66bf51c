// rt::Owned<T, Free>: the one owner of a C library object that is released by one call (a
// library's handle, a font description, a transfer handle).
//
// It is move-only: exactly one variable owns the object, and the object is released with that
// variable. Values shared by the application are runtime handles instead (rt/rt.hpp says which to use).
//
//     rt::Owned<PangoFontDescription, pango_font_description_free> font(pango_font_description_new());
//     pango_font_description_set_size(font.get(), 12 * PANGO_SCALE);
//     rt::Owned<GObject, g_object_unref> widget(G_OBJECT(gtk_label_new("x")));
//     return font.release();                      // hands the object on; nothing is freed here
#pragma once

#include <utility>

namespace rt {

template <class T, auto Free> class Owned {
public:
    Owned() noexcept = default;
    explicit Owned(T* adopted) noexcept : p_(adopted) {}
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Owned(Owned&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    Owned& operator=(Owned&& o) noexcept {
        if (this != &o) reset(std::exchange(o.p_, nullptr));
        return *this;
    }
    ~Owned() { reset(); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Frees what it held and takes `adopted` instead.
    void reset(T* adopted = nullptr) noexcept {
        T* old = std::exchange(p_, adopted);
        if (old) Free(old);
    }
    // Gives the object up to the caller, who now frees it.
    T* release() noexcept { return std::exchange(p_, nullptr); }

private:
    T* p_ = nullptr;
};

} // namespace rt
