// The drafting aids of the user settings and the record that holds the open modal dialog's inputs,
// with the default values every dialog starts from.
//
//     app::AppDialogState d = app::dialogStateDefaults();
//     d.dialogName = "IMAGEATTACH"_s;
#pragma once

#include "core/table_types.hpp"

#include <numbers>

namespace zed::app {

using namespace rt::literals;

// Running object snaps, ortho, polar and tracking, grid and snap, dynamic input, lineweight display,
// pick box, aperture, pick-first, pick style and the text font fallbacks.
struct DraftingSettings {
    bool osnap = true;
    bool endpoint = true;
    bool midpoint = true;
    bool center = true;
    bool geocenter = false;
    bool node = true;
    bool quadrant = true;
    bool intersection = true;
    bool apparent = false;
    bool extension = true;
    bool insertion = true;
    bool perpendicular = true;
    bool tangent = true;
    bool nearest = false;
    bool parallel = false;
    bool ortho = false;
    bool polar = false;
    double polarIncrement = std::numbers::pi / 4;
    bool otrack = true;
    bool grid = false;
    bool snap = false;
    double gridX = 10.0;
    double gridY = 10.0;
    double snapX = 10.0;
    double snapY = 10.0;
    bool dynamicInput = true;
    bool lineweights = false;
    int64_t pickbox = 3;
    int64_t aperture = 10;
    bool pickFirst = true;
    int64_t pickStyle = 1;
    rt::List<rt::Str> fontPaths;
    rt::Str fontAlt = "simplex.shx"_s;
    bool operator==(const DraftingSettings&) const = default;
};

// The inputs of the open modal dialog. Each dialog gives its own fields their meaning; the defaults
// are the values every opening starts from.
struct AppDialogState {
    rt::Str dialogName;
    int64_t int1 = 2;
    int64_t int2 = 4;
    int64_t int3 = 0;
    int64_t int4 = 0;
    int64_t int5 = 4;
    bool flag1 = false;
    bool flag2 = false;
    DraftingSettings drafting;
    rt::Str gridXText = "10"_s;
    rt::Str gridYText = "10"_s;
    rt::Str snapXText = "10"_s;
    rt::Str snapYText = "10"_s;
    rt::Str polarText = "45"_s;
    rt::Str text1;
    rt::Str text2 = "1"_s;
    rt::Str text3 = "0"_s;
    rt::Str text4;
    rt::Str text5;
    rt::Str text6;
    rt::Str saveAsChoice = "dwg AC1032"_s;
    rt::List<rt::Str> list1;
    rt::Str text7 = "212830"_s;
    rt::Str text8 = "100"_s;
    rt::Str text9 = "3"_s;
    rt::Str text10 = "10"_s;
    rt::Map<rt::Str, rt::Str> map1;
    rt::Str text11;
    rt::Str text12;
    rt::Str text13;
    rt::Str text14;
    rt::Str font = "arial.ttf"_s;
    rt::Str text15;
    double value1 = 0.0;
    double value2 = 1.0;
    double value3 = 0.0;
    int32_t int6 = 0;
    double value4 = 0.0;
    bool flag3 = false;
    rt::Str text16;
    rt::Str text17;
    rt::List<rt::Str> list2;
    rt::List<rt::Str> list3;
    rt::Str text18;
    int64_t int7 = 1;
    bool flag4 = false;
    int64_t gradientColor1 = 0x0000FF;
    int64_t gradientColor2 = 0xFFFF00;
    double value5 = 1.0;
    bool flag5 = true;
    rt::Str text19 = "0"_s;
    rt::Str text20;
    bool layerOn = true;
    bool layerFrozen = false;
    bool layerLocked = false;
    bool layerPlot = true;
    rt::List<int64_t> list4;
    rt::List<rt::Str> list5;
    rt::List<core::AnnoScale> scales;
    rt::Str text21;
    rt::Str text22;
    rt::Str text23 = "1"_s;
    rt::Str text24 = "1"_s;
    rt::Str appearance = "system"_s;
    rt::Str theme = "dark"_s;
    rt::Str colorText = "ffffff"_s;
    core::PageSetup pageSetup;
    rt::Str text25;
    rt::Str text26;
    rt::Str text27 = "0"_s;
    rt::Str text28 = "0"_s;
    rt::Str text29 = "1"_s;
    rt::Str text30 = "1"_s;
    rt::Str text31 = "0"_s;
    rt::Str text32 = "0"_s;
    rt::Str text33 = "0"_s;
    rt::Str text34 = "0"_s;
    rt::Str text35 = "5"_s;
    rt::Str text36 = "1"_s;
    rt::Str text37 = "63.5"_s;
    rt::Str text38 = "1"_s;
    rt::Str titleStyleName = "Title"_s;
    rt::Str headerStyleName = "Header"_s;
    rt::Str dataStyleName = "Data"_s;
    bool flag6 = false;
    core::TableStyle tableStyle;
    rt::Str cellStyleName = "Data"_s;
    rt::Str text39;
    double value6 = 0.0;
    bool flag7 = false;
    rt::List<rt::Str> list6;
    rt::Str text40;
    int64_t int8 = -1;
    rt::Str shapeFont = "simplex.shx"_s;
    rt::List<rt::Str> list7;
    rt::List<rt::Str> list8;
    rt::List<rt::Str> list9;
    rt::Map<rt::Str, core::ShapeFont> shapeFonts;
    bool operator==(const AppDialogState&) const = default;
};

// The default record with an empty dialog name.
AppDialogState dialogStateDefaults();

} // namespace zed::app
