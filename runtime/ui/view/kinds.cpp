// View kinds: identity salts, names, and the closure and tag records that nodes hold.
#include "ui/view/node.hpp"
#include "ui/view/table.hpp"

#include <cstring>

namespace ui {

const EditorExtras& EditorPayload::marks() const {
    static const EditorExtras none;
    return extras ? *extras : none;
}

namespace {

struct KindInfo {
    uint64_t salt;
    bool container;
    std::string_view name;
};

constexpr KindInfo kKinds[kKindCount] = {
    {1, true, "Root"},          {2, true, "View"},           {3, false, "Text"},
    {4, false, "Button"},       {5, false, "TextField"},     {6, false, "Toggle"},
    {7, false, "CodeEditor"},   {8, true, "TabView"},        {9, false, "Divider"},
    {44, false, "WebView"},     {43, false, "VideoPlayer"},  {42, false, "RichTextEditor"},
    {17, false, "Icon"},        {10, true, "Picker"},        {11, true, "VStack"},
    {12, true, "HStack"},       {13, true, "ZStack"},        {14, true, "Scroll"},
    {39, true, "HSplit"},       {40, true, "Grid"},          {41, true, "GridRow"},
    {15, false, "Spacer"},      {18, false, "Markdown"},     {16, false, "Image"},
    {19, false, "Canvas"},      {36, false, "Scene3D"},      {37, true, "Table"},
    {38, true, "TableRow"},     {20, false, "Slider"},       {21, false, "Stepper"},
    {22, false, "ColorPicker"}, {23, false, "Swatch"},       {24, true, "DisclosureGroup"},
    {25, true, "LazyVStack"},   {26, false, "MenuItem"},     {27, false, "MenuDivider"},
    {28, true, "Menu"},         {29, true, "MenuList"},      {30, true, "Popover"},
    {31, true, "Window"},       {32, true, "Ribbon"},        {33, true, "RibbonTab"},
    {34, true, "RibbonGroup"},  {35, false, "RibbonButton"}, {45, true, "StatusBar"},
};

const KindInfo& info(ViewKind kind) {
    return kKinds[static_cast<int>(kind)];
}

} // namespace

uint64_t kindSalt(ViewKind kind) {
    return info(kind).salt;
}

bool kindIsContainer(ViewKind kind) {
    return info(kind).container;
}

bool isMenuKind(ViewKind kind) {
    return kind == ViewKind::MenuItem || kind == ViewKind::MenuDivider || kind == ViewKind::Menu ||
           kind == ViewKind::MenuList;
}

std::string_view kindName(const ViewNode& node) {
    switch (node.kind) {
    case ViewKind::TextField: {
        const auto* p = node.as<FieldPayload>();
        return p && p->search ? "SearchField" : "TextField";
    }
    case ViewKind::Icon: {
        const auto* p = node.as<IconPayload>();
        return p && p->hasName ? "Icon" : "Svg";
    }
    case ViewKind::Split: {
        const auto* p = node.as<SplitPayload>();
        return p && !p->horizontal ? "VSplit" : "HSplit";
    }
    case ViewKind::Table: {
        const auto* p = node.as<TablePayload>();
        return p && p->model && p->model->tree ? "Tree" : "Table";
    }
    case ViewKind::LazyStack: {
        const auto* p = node.as<LazyStackPayload>();
        return p && p->horizontal ? "LazyHStack" : "LazyVStack";
    }
    case ViewKind::RibbonButton: {
        const auto* p = node.as<RibbonButtonPayload>();
        if (!p || p->form == RibbonForm::Menu) return "RibbonMenu";
        return p->form == RibbonForm::Toggle ? "RibbonToggle" : "RibbonButton";
    }
    default:
        return info(node.kind).name;
    }
}

Closure Closure::adopt(UiInvoke invoke, rt::RecordObject* object) {
    Closure c;
    if (!invoke) {
        rt_release(reinterpret_cast<rt::ObjectHeader*>(object));
        return c;
    }
    c.invoke_ = invoke;
    c.object_ = object;
    return c;
}

TagValue::TagValue(const void* value, const rt::TypeInfo* type) {
    if (!type || !value) return;
    size_t size = static_cast<size_t>(type->size);
    bytes_ = rt_alloc(size);
    if (size) std::memcpy(bytes_, value, size);
    if (type->retain) type->retain(bytes_);
    type_ = type;
}

TagValue::~TagValue() {
    if (!type_) return;
    if (type_->release) type_->release(bytes_);
    rt_free(bytes_);
}

bool TagValue::matches(const void* value) const {
    if (!type_ || !type_->eq || !value) return false;
    return type_->eq(bytes_, value);
}

} // namespace ui
