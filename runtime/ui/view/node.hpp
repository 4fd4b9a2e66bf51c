// The view tree: view kinds, their payloads and the ViewNode record that the builder makes on every
// frame and the layout fills in.
//
// Nodes are rebuilt from scratch each frame, so they are plain C++ records owned by their parent's
// children array: texts are string handles, closures are counted references that a node releases
// when it is dropped, and the fields only a few views use live in a block allocated on first use.
#pragma once

#include "rt/rt.hpp"
#include "ui/host/services.hpp"
#include "ui/paint/canvas_ref.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace ui {

// The kinds of view, in their fixed order; the comment gives each kind's identity salt.
enum class ViewKind : uint8_t {
    Root,            // 1
    View,            // 2
    Text,            // 3
    Button,          // 4
    TextField,       // 5 (SearchField with the search flag)
    Toggle,          // 6
    CodeEditor,      // 7
    TabView,         // 8
    Divider,         // 9
    WebView,         // 44
    VideoPlayer,     // 43
    RichTextEditor,  // 42
    Icon,            // 17 (Svg without an icon name)
    Picker,          // 10
    VStack,          // 11
    HStack,          // 12
    ZStack,          // 13
    Scroll,          // 14
    Split,           // 39 (HSplit side by side, VSplit above and below)
    Grid,            // 40
    GridRow,         // 41
    Spacer,          // 15
    Markdown,        // 18
    Image,           // 16
    Canvas,          // 19
    Scene3D,         // 36
    Table,           // 37 (Tree with the tree marker)
    TableRow,        // 38
    Slider,          // 20
    Stepper,         // 21
    ColorPicker,     // 22
    Swatch,          // 23
    DisclosureGroup, // 24
    LazyStack,       // 25 (LazyVStack, LazyHStack)
    MenuItem,        // 26
    MenuDivider,     // 27
    Menu,            // 28
    MenuList,        // 29
    Popover,         // 30
    Window,          // 31
    Ribbon,          // 32
    RibbonTab,       // 33
    RibbonGroup,     // 34
    RibbonButton,    // 35 (RibbonButton, RibbonToggle, RibbonMenu)
    StatusBar,       // 45
};
inline constexpr int kKindCount = 45;

uint64_t kindSalt(ViewKind kind);
bool kindIsContainer(ViewKind kind);
bool isMenuKind(ViewKind kind);

// An invoke routine of any signature; it is cast back to the closure's real signature when called.
using UiInvoke = void (*)();

// A closure handed to the view calls: an invoke routine and a counted closure object. The node
// owns one reference and releases it when it is dropped.
class Closure {
public:
    using RtHandle = void;
    Closure() = default;
    // Takes over the caller's reference. A null routine means "absent"; the object is then released.
    static Closure adopt(UiInvoke invoke, rt::RecordObject* object);
    Closure(const Closure& o) : invoke_(o.invoke_), object_(o.object_) { rt_retain(header()); }
    Closure(Closure&& o) noexcept : invoke_(o.invoke_), object_(o.object_) {
        o.invoke_ = nullptr;
        o.object_ = nullptr;
    }
    Closure& operator=(Closure o) noexcept {
        std::swap(invoke_, o.invoke_);
        std::swap(object_, o.object_);
        return *this;
    }
    ~Closure() { rt_release(header()); }

    explicit operator bool() const { return invoke_ != nullptr; }
    template <class R, class... A> R call(A... args) const {
        return reinterpret_cast<R (*)(void*, A...)>(invoke_)(object_, args...);
    }
    // A binding: the address of the application's variable.
    void* address() const { return invoke_ ? call<void*>() : nullptr; }
    UiInvoke invoke() const { return invoke_; }
    rt::RecordObject* object() const { return object_; }
    // Deep forms, for a closure captured by another closure or handed to another thread.
    void share() { rt_context_share(object_); }
    void makeImmortal() { rt_context_make_immortal(object_); }

private:
    rt::ObjectHeader* header() const { return reinterpret_cast<rt::ObjectHeader*>(object_); }
    UiInvoke invoke_ = nullptr;
    rt::RecordObject* object_ = nullptr;
};

// A uniquely owned value that is copied deeply when its owner is copied. Not rt::Box: a view node
// holds C++ members (vectors of children, payload variants) that are no runtime values, it is never
// shared with another holder or thread, and a copied tree must not see a later change of the original.
template <class T> class Boxed {
public:
    Boxed() = default;
    Boxed(std::unique_ptr<T> p) : p_(std::move(p)) {}
    Boxed(const Boxed& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
    Boxed(Boxed&&) noexcept = default;
    Boxed& operator=(const Boxed& o) {
        if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
        return *this;
    }
    Boxed& operator=(Boxed&&) noexcept = default;
    explicit operator bool() const { return p_ != nullptr; }
    T* get() const { return p_.get(); }
    T* operator->() const { return p_.get(); }
    T& operator*() const { return *p_; }
    std::unique_ptr<T> take() { return std::move(p_); }
    void reset(std::unique_ptr<T> p = nullptr) { p_ = std::move(p); }

private:
    std::unique_ptr<T> p_;
};

// An optional size in one word: the modifiers of a view are mostly absent, and a node carries
// many of them. Absence is one reserved signalling-NaN pattern that arithmetic never yields; a
// value with that pattern is stored as an ordinary quiet NaN, which views treat as "not set".
class OptDouble {
public:
    OptDouble() = default;
    OptDouble(std::nullopt_t) {}
    OptDouble(double v) { set(v); }
    OptDouble(const std::optional<double>& v) {
        if (v) set(*v);
    }
    OptDouble& operator=(double v) {
        set(v);
        return *this;
    }
    OptDouble& operator=(std::nullopt_t) {
        bits_ = kAbsent;
        return *this;
    }
    OptDouble& operator=(const std::optional<double>& v) {
        if (v)
            set(*v);
        else
            bits_ = kAbsent;
        return *this;
    }
    bool has_value() const { return bits_ != kAbsent; }
    explicit operator bool() const { return has_value(); }
    double operator*() const { return std::bit_cast<double>(bits_); }
    double value_or(double fallback) const { return has_value() ? **this : fallback; }
    void reset() { bits_ = kAbsent; }
    operator std::optional<double>() const {
        return has_value() ? std::optional<double>(**this) : std::nullopt;
    }
    bool operator==(const OptDouble&) const = default;
    friend bool operator==(const OptDouble& a, const std::optional<double>& b) {
        return static_cast<std::optional<double>>(a) == b;
    }

private:
    static constexpr uint64_t kAbsent = 0x7FF4'0000'0000'AB5Eull;
    void set(double v) {
        bits_ = std::bit_cast<uint64_t>(v);
        if (bits_ == kAbsent) bits_ = 0x7FF8'0000'0000'0000ull;
    }
    uint64_t bits_ = kAbsent;
};

// A list that only some kinds of view fill (tab buttons, header cells, option rectangles): one
// pointer while it is empty, the vector allocated on the first element. Copies are deep.
template <class T> class SideVec {
public:
    using value_type = T;
    using const_iterator = typename std::vector<T>::const_iterator;
    using iterator = typename std::vector<T>::iterator;
    SideVec() = default;
    SideVec(const SideVec& o) : v_(o.v_ && !o.v_->empty() ? std::make_unique<std::vector<T>>(*o.v_) : nullptr) {}
    SideVec(SideVec&&) noexcept = default;
    SideVec& operator=(const SideVec& o) {
        if (this != &o) v_ = o.v_ && !o.v_->empty() ? std::make_unique<std::vector<T>>(*o.v_) : nullptr;
        return *this;
    }
    SideVec& operator=(SideVec&&) noexcept = default;

    operator const std::vector<T>&() const { return v_ ? *v_ : none(); }
    // The vector itself, made on first use, for code that fills it.
    std::vector<T>& edit() {
        if (!v_) v_ = std::make_unique<std::vector<T>>();
        return *v_;
    }
    size_t size() const { return v_ ? v_->size() : 0; }
    bool empty() const { return !v_ || v_->empty(); }
    const T& operator[](size_t i) const { return (*v_)[i]; }
    T& operator[](size_t i) { return (*v_)[i]; }
    const T& at(size_t i) const { return static_cast<const std::vector<T>&>(*this).at(i); }
    T& at(size_t i) { return edit().at(i); }
    const T& front() const { return v_->front(); }
    T& front() { return v_->front(); }
    const_iterator begin() const { return static_cast<const std::vector<T>&>(*this).begin(); }
    const_iterator end() const { return static_cast<const std::vector<T>&>(*this).end(); }
    iterator begin() { return edit().begin(); }
    iterator end() { return edit().end(); }
    void clear() {
        if (v_) v_->clear();
    }
    void push_back(T value) { edit().push_back(std::move(value)); }
    void assign(size_t n, const T& value) { edit().assign(n, value); }
    friend bool operator==(const SideVec& a, const std::vector<T>& b) {
        return static_cast<const std::vector<T>&>(a) == b;
    }

private:
    static const std::vector<T>& none() {
        static const std::vector<T> none;
        return none;
    }
    std::unique_ptr<std::vector<T>> v_;
};

// A record that only some kinds of view carry (a ribbon group's pop-up, a Markdown layout): one
// pointer while it holds the default, which reading it then yields.
template <class T> class Side {
public:
    Side() = default;
    Side(const Side& o) : v_(o.v_ ? std::make_unique<T>(*o.v_) : nullptr) {}
    Side(Side&&) noexcept = default;
    Side& operator=(const Side& o) {
        if (this != &o) v_ = o.v_ ? std::make_unique<T>(*o.v_) : nullptr;
        return *this;
    }
    Side& operator=(Side&&) noexcept = default;
    Side& operator=(T value) {
        edit() = std::move(value);
        return *this;
    }
    operator const T&() const { return get(); }
    const T& get() const { return v_ ? *v_ : none(); }
    T& edit() {
        if (!v_) v_ = std::make_unique<T>();
        return *v_;
    }
    friend bool operator==(const Side& a, const T& b) { return a.get() == b; }

private:
    static const T& none() {
        static const T value{};
        return value;
    }
    std::unique_ptr<T> v_;
};

// An optional modifier record (fill, border, highlight) kept out of line: one pointer when absent.
template <class T> class SideOpt {
public:
    SideOpt() = default;
    SideOpt(std::nullopt_t) {}
    SideOpt(const T& v) : v_(std::make_unique<T>(v)) {}
    SideOpt(const SideOpt& o) : v_(o.v_ ? std::make_unique<T>(*o.v_) : nullptr) {}
    SideOpt(SideOpt&&) noexcept = default;
    SideOpt& operator=(const SideOpt& o) {
        if (this != &o) v_ = o.v_ ? std::make_unique<T>(*o.v_) : nullptr;
        return *this;
    }
    SideOpt& operator=(SideOpt&&) noexcept = default;
    SideOpt& operator=(const T& v) {
        if (v_)
            *v_ = v;
        else
            v_ = std::make_unique<T>(v);
        return *this;
    }
    SideOpt& operator=(std::nullopt_t) {
        v_.reset();
        return *this;
    }
    bool has_value() const { return v_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return *v_; }
    T& operator*() { return *v_; }
    const T* operator->() const { return v_.get(); }
    T* operator->() { return v_.get(); }
    T value_or(const T& fallback) const { return v_ ? *v_ : fallback; }
    void reset() { v_.reset(); }
    operator std::optional<T>() const { return v_ ? std::optional<T>(*v_) : std::nullopt; }

private:
    std::unique_ptr<T> v_;
};

// A copy of a value's bytes with its type descriptor: the tag of an option or a tab.
class TagValue {
public:
    TagValue() = default;
    TagValue(const void* value, const rt::TypeInfo* type);
    TagValue(const TagValue& o) : TagValue(o.bytes_, o.type_) {}
    TagValue(TagValue&& o) noexcept : bytes_(o.bytes_), type_(o.type_) {
        o.bytes_ = nullptr;
        o.type_ = nullptr;
    }
    TagValue& operator=(TagValue o) noexcept {
        std::swap(bytes_, o.bytes_);
        std::swap(type_, o.type_);
        return *this;
    }
    ~TagValue();
    explicit operator bool() const { return type_ != nullptr; }
    // Whether the tag equals the value at this address, through the tag type's equality routine.
    bool matches(const void* value) const;
    const void* bytes() const { return bytes_; }
    const rt::TypeInfo* type() const { return type_; }

private:
    void* bytes_ = nullptr;
    const rt::TypeInfo* type_ = nullptr;
};

// ---- payloads ----

struct StackPayload { // VStack (horizontal alignment) and HStack (vertical alignment): 0 start, 1 centre, 2
                      // end
    double spacing = 0;
    uint8_t alignment = 1;
};
struct ZStackPayload {
    uint8_t alignment = 1; // an alignment code 0..8
};
struct ScrollPayload {
    uint8_t axis = 0; // 0 vertical, 1 horizontal, 2 both
};
struct TextPayload {
    rt::Str text;
    bool selectable = false;
};
struct ButtonPayload {
    rt::Str title;
    Closure action;
};
struct FieldPayload {
    rt::Str placeholder;
    Closure binding; // the address of an rt::Str
    int64_t lines = 1;
    bool secure = false;
    bool search = false;
    Closure second;
};
struct TogglePayload {
    rt::Str label;
    Closure binding; // the address of a flag byte
    Closure change;
};
// One completion a code editor offers: the name to insert, a detail text and a kind ("function", ...).
struct CompletionItem {
    rt::Str name;
    rt::Str detail;
    rt::Str kind;
    bool operator==(const CompletionItem&) const = default;
};
// What only some code editors carry, kept apart so that every view node stays small.
struct EditorExtras {
    // A code editor that offers completions: the request closure (takes the caret's byte offset as
    // an int64_t), the items the application supplied and the word start they were made for.
    Closure completionRequest;
    std::vector<CompletionItem> completions;
    int64_t completionAnchor = -1;
    // What a debugger or compiler marks in the editor: 1-based line numbers of errors and
    // breakpoints, the line where the program stopped (0: none), and the closure a click in the
    // gutter calls with the line's number.
    std::vector<int64_t> errorLines;
    std::vector<int64_t> breakpoints;
    int64_t stoppedLine = 0;
    Closure gutter;
};
struct EditorPayload { // CodeEditor
    Closure binding;
    Closure change;
    Closure line; // optional, code editors: the address of the current line (an int64_t, from 1)
    Boxed<EditorExtras> extras;

    const EditorExtras& marks() const;
    EditorExtras& editMarks() {
        if (!extras) extras.reset(std::make_unique<EditorExtras>());
        return *extras;
    }
};
struct RichEditorPayload {
    uint64_t editorKey = 0; // the key application calls address the editor by
    Closure document;       // the address of the application's RichText
    double baseSize = 14;   // the size that unsized text has, in points
    Closure change;         // takes the document's JSON text (a string object it then owns)
};
struct TabViewPayload {
    Closure selection; // the address of the selected value, compared with the children's tags
    Closure change;
    Closure close; // present: every tab is closable
};
struct WebViewPayload {
    rt::Str url;
    rt::Str html; // shown when url is empty
};
struct VideoPayload {
    rt::Str path;
    Closure playing; // optional: the address of a bool, the application wants the video to play
    Closure time;    // optional: the address of a double, the position it wants (seconds)
    double volume = 1;
    bool loop = false;
};
struct IconPayload { // Icon (named) and Svg
    rt::Str svg;
    rt::Str name;
    bool hasName = false;
};
struct PickerPayload {
    uint8_t style = 0; // 0 segmented, 1 radio list, 2 pop-up menu
    Closure selection;
    Closure change;
};
struct SplitPayload {
    bool horizontal = true; // HSplit: side by side
    Closure position;       // optional: the address of the first pane's extent (a double)
};
struct GridPayload {
    double hSpacing = 8;
    double vSpacing = 8;
    uint8_t alignment = 1;
};
struct MarkdownPayload {
    rt::Str base;
    rt::Str markdown;
    Closure link;
};
struct ImagePayload {
    rt::Str path;
    svc::Picture picture;
};
struct CanvasPayload { // Canvas and Scene3D
    Closure draw;
    std::optional<uint64_t> value;
};
struct TableModel;
struct TablePayload {
    Ref<TableModel> model;
};
struct TableRowPayload {
    uint64_t tableId = 0;
    int64_t row = 0;
    bool selected = false;
    bool tree = false;
    int64_t depth = 0;
    // A tree row: its path of child indexes from the top level down, and its disclosure state.
    std::vector<uint64_t> path;
    bool hasChildren = false;
    bool expanded = false;
};
struct SliderPayload {
    Closure binding; // the address of a double
    double minimum = 0;
    double maximum = 1;
    double step = 0;
    Closure second;
};
struct StepperPayload {
    Closure binding; // the address of an int64_t (integer mode) or a double
    bool integer = false;
    double step = 1;
    double lower = 0;
    double upper = 0;
    int64_t decimals = 0;
    Closure second;
};
struct ColorPickerPayload {
    Closure binding; // the address of a UiColor variable
    bool hasChange = false;
    Closure change;
};
struct SwatchPayload {
    uint32_t colour = 0;
};
struct DisclosurePayload {
    rt::Str title;
    Closure expanded;
};
struct LazyStackPayload {
    int64_t count = 0;
    double extent = 0;
    int64_t first = 0;
    bool horizontal = false;
};
struct MenuItemPayload {
    rt::Str title;
    rt::Str shortcut;
    bool checked = false;
    Closure action;
};
struct TitlePayload { // Menu and RibbonTab
    rt::Str title;
};
struct PopoverPayload {
    uint64_t anchor = 0;
    uint8_t placement = 0;
    Closure shown; // the address of a flag byte
};
struct WindowPayload {
    rt::Str title;
    Closure shown;
    double width = 1;
    double height = 1;
};
struct RibbonPayload {
    Closure selection; // the address of the selected tab's title (an rt::Str)
};
struct RibbonGroupPayload {
    rt::Str title;
    rt::Str icon;
    bool hasIcon = false;
};
enum class RibbonForm : uint8_t { Button, Toggle, Menu };
struct RibbonButtonPayload {
    RibbonForm form = RibbonForm::Menu;
    rt::Str title;
    rt::Str icon;
    bool hasIcon = false;
    bool large = false;
    Closure action;
    Closure binding; // a RibbonToggle: the address of its on flag (a bool)
};

using Payload =
    std::variant<std::monostate, StackPayload, ZStackPayload, ScrollPayload, TextPayload, ButtonPayload,
                 FieldPayload, TogglePayload, EditorPayload, TabViewPayload, WebViewPayload, VideoPayload,
                 IconPayload, PickerPayload, SplitPayload, GridPayload, MarkdownPayload, ImagePayload,
                 CanvasPayload, TablePayload, TableRowPayload, SliderPayload, StepperPayload,
                 ColorPickerPayload, SwatchPayload, DisclosurePayload, LazyStackPayload, MenuItemPayload,
                 TitlePayload, PopoverPayload, WindowPayload, RibbonPayload, RibbonGroupPayload,
                 RibbonButtonPayload, RichEditorPayload>;

// ---- modifier records ----

struct Fill {
    uint32_t colour = 0;
    double cornerRadius = 0;
};
struct Border {
    double width = 0;
    uint32_t colour = 0;
    double cornerRadius = 0;
};
struct Padding {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
};

// The handler slots of a view.
enum HandlerSlot : uint8_t {
    kOnTap,
    kOnDrag,
    kOnAppear,
    kOnSubmit,
    kOnPointer,
    kOnKey,
    kOnDrop,
    kOnSize,
    kOnOpenFile,
    kOnClose,
    kOnExtra,
    kHandlerCount
};

struct ShortcutBinding {
    rt::Str key;
    uint8_t flags[3] = {0, 0, 0};
    Closure action;
};

struct DropTarget {
    Closure drop;
    Closure binding;
};

struct ViewNode;

struct TrayIcon {
    Boxed<ViewNode> menu;
    rt::Str text;             // the tooltip
    rt::Str iconName;         // a built-in icon
    bool keepRunning = false; // closing the main window hides it into the tray
};

// Fields that few views use, allocated on first use.
struct NodeExtras {
    std::array<Closure, kHandlerCount> handlers;
    // The view turns (degrees, summed over its rotation modifiers) and scales (factors multiplied
    // up) about its frame's centre when painted; layout is not affected.
    double rotation = 0;
    std::optional<std::pair<double, double>> scale;
    bool rawKeys = false;
    std::vector<ShortcutBinding> shortcuts;
    std::optional<DropTarget> dropTarget;
    TagValue tag;
    std::optional<rt::Str> tabLabel;
    std::optional<rt::Str> helpText;
    std::optional<rt::Str> dragText;
    std::optional<rt::Str> dragPath;
    std::optional<rt::Str> accessibilityLabel;
    Boxed<ViewNode> menuA;
    Boxed<ViewNode> menuB;
    Boxed<ViewNode> statusBar;
    std::optional<TrayIcon> trayIcon;
};

// ---- layout records ----

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const Rect&) const = default;
};

// A part of a view that the host hit-tests and the painter draws.
struct HitRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    int64_t data = 0;
    bool operator==(const HitRect&) const = default;
};

// The inherited text style, resolved on every node during measurement.
struct ViewTextStyle {
    svc::FontFamily family;
    uint8_t italic = 0;
    double size = 14.0;
    float weight = 400.0f;
    uint32_t colour = 0xFF1F1D1D;
    uint8_t disabled = 0;
    int64_t lineLimit = 0;
    uint8_t textAlignment = 0;
    bool operator==(const ViewTextStyle&) const = default;
};

struct TabEntry {
    svc::TextLayout title;
    bool closable = false;
    Rect button;
    Rect closeBox;
};

struct HeaderCell {
    svc::TextLayout title;
    Rect rect;
};

// A grid's columns: natural width and stretch flag per column.
struct GridColumns {
    std::vector<double> natural;
    std::vector<uint8_t> stretch;
};

// The laid-out Markdown document of a Markdown view (the text service's own object).
struct MarkdownLayout {
    double width = 0;
    double height = 0;
    std::shared_ptr<void> document;
};

// What the layout writes on a node.
struct LayoutResult {
    double measuredWidth = 0;
    double measuredHeight = 0;
    double contentWidth = 0;
    double contentHeight = 0;
    Rect frame;
    Rect content;
    svc::TextLayout text;
    svc::TextLayout text2;
    SideVec<HitRect> hitRects;
    bool truncated = false; // a Text cut by its line limit
    bool empty = false;     // a field whose text is empty
    bool compact = false;   // a ribbon group or command shown small
    bool collapsed = false; // a ribbon group shown as one button
    double extraWidth = 0;  // a Scroll's content width; a code editor's gutter width
    double extraHeight = 0; // a Scroll's content height; a field's or editor's content height
    Side<Rect> popup;       // a collapsed ribbon group's pop-up
    SideVec<TabEntry> tabs;
    SideVec<HeaderCell> header;
    Ref<GridColumns> gridColumns;
    Side<MarkdownLayout> markdown;
    // Which of the six (axis, stacking context) stretch answers are known, and their values: the
    // answer depends only on the subtree, which does not change while a frame is laid out.
    mutable uint8_t fillKnown = 0;
    mutable uint8_t fillValue = 0;
    uint8_t measuredShape = 0; // compact and collapsed as they were at that measurement
    // The proposal of the last measurement and the layout pass it belongs to (0: none since the
    // last placement), so that a container that measures a child again with the same proposal
    // does not lay out its whole subtree twice.
    uint64_t measurePass = 0;
    double proposedWidth = 0;
    double proposedHeight = 0;
};

struct ViewNode {
    ViewKind kind = ViewKind::Root;
    Payload payload;
    std::vector<ViewNode> children;
    uint64_t key = 0;
    std::optional<uint64_t> explicitId;

    OptDouble width, height, minWidth, maxWidth, minHeight, maxHeight;
    std::optional<uint8_t> frameAlignment;
    OptDouble fontSize;
    std::optional<float> fontWeight;
    std::optional<bool> fontItalic;
    std::optional<svc::FontFamily> fontFamily;
    std::optional<uint32_t> foregroundColor;
    SideOpt<Fill> fill;
    SideOpt<Border> border;
    SideOpt<Fill> highlight;
    OptDouble opacity;
    std::optional<int64_t> lineLimit;
    std::optional<uint8_t> cursor;
    std::optional<uint8_t> textAlignment;
    std::optional<uint32_t> sourceLine;
    Padding padding;
    double offsetX = 0;
    double offsetY = 0;
    bool hidden = false;
    bool disabled = false;
    bool clipsContent = false;
    bool autofocus = false;
    double exitDuration = 0; // seconds the view fades out for when it leaves the tree; 0: none
    Boxed<NodeExtras> extras;

    ViewTextStyle style;
    LayoutResult layout;

    NodeExtras& ext() {
        if (!extras) extras.reset(std::make_unique<NodeExtras>());
        return *extras;
    }
    const Closure* handler(HandlerSlot slot) const {
        if (!extras || !extras->handlers[slot]) return nullptr;
        return &extras->handlers[slot];
    }
    template <class P> P* as() { return std::get_if<P>(&payload); }
    template <class P> const P* as() const { return std::get_if<P>(&payload); }
};

// The kind's name as the layout dump prints it, with its variant (SearchField, Svg, HSplit, ...).
std::string_view kindName(const ViewNode& node);

} // namespace ui
