#include "cmd/names.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

namespace zed::cmd {

using namespace rt::literals;

namespace {

// Words separated by blanks, as the tables are written below.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\n')) ++i;
        size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\n') ++i;
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

rt::Map<rt::Str, bool> nameSet(std::string_view text) {
    rt::Map<rt::Str, bool> out;
    for (std::string_view w : words(text)) out.set(rt::Str(w), true);
    return out;
}

// "NAME kind; NAME kind; ..." as the variable tables are written.
rt::Map<rt::Str, rt::Str> kindTable(std::string_view text) {
    rt::Map<rt::Str, rt::Str> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        std::vector<std::string_view> pair = words(text.substr(start, end - start));
        if (pair.size() == 2) out.set(rt::Str(pair[0]), rt::Str(pair[1]));
        start = end + 1;
    }
    return out;
}

// clang-format off
rt::Map<rt::Str, bool> buildTransparentNames() {
    return nameSet("ZOOM PAN OSNAP -OSNAP ORTHOMODE ORTHO SNAP GRID DIST ID SETVAR REGEN DSETTINGS LAYER UNITS "
                   "-UNITS POLARANG PDMODE PDSIZE LTSCALE CELTSCALE COLOR LWEIGHT TEXTSIZE FILLETRAD CLAYER HELP "
                   "QSELECT ABOUT CAL");
}

rt::Map<rt::Str, bool> buildDropsSelection() {
    return nameSet("LINE XLINE RAY PLINE CIRCLE ARC RECTANG POLYGON ELLIPSE POINT DONUT SPLINE REVCLOUD WIPEOUT "
                   "SOLID TEXT MTEXT HATCH GRADIENT BOUNDARY INSERT ATTDEF DIMLINEAR DIMALIGNED DIMANGULAR "
                   "DIMRADIUS DIMDIAMETER DIMORDINATE DIMARC DIMCONTINUE DIMBASELINE DIM QLEADER LEADER MLEADER "
                   "DIST ID AREA MEASUREGEOM PASTECLIP PASTEORIG MLINE SKETCH TRACE MINSERT PASTEBLOCK PASTESPEC");
}

rt::Str buildSelHelp() {
    return "Expects a point or Window/Last/Crossing/BOX/ALL/Fence/WPolygon/CPolygon/Group/Add/Remove/Multiple/"
           "Previous/Undo/AUto/SIngle/SUbobject/Object"_s;
}

// The variable groups are served by the modules of their settings (drafting settings, annotation
// scales, layouts, references, drawing tools, annotation); their tables are kept here, under the
// constants' own names, for the engine's name tests and completion.
rt::Map<rt::Str, rt::Str> buildVarKinds() {
    return kindTable(
        "INSUNITS int; MEASUREMENT bool; LUNITS int; LUPREC int; AUNITS int; AUPREC int; ANGBASE angle; "
        "ANGDIR bool; LTSCALE real; CELTSCALE real; CLAYER string; CECOLOR color; CELTYPE string; CELWEIGHT int; "
        "TEXTSTYLE string; TEXTSIZE real; DIMSTYLE string; CMLEADERSTYLE string; PDMODE int; PDSIZE real; "
        "FILLMODE bool; LWDISPLAY bool; FILLETRAD real; CHAMFERA real; CHAMFERB real; CHAMFERC real; "
        "CHAMFERD angle; CHAMMODE bool; OFFSETDIST real; EXTMIN ro:point; EXTMAX ro:point; LIMMIN point; "
        "LIMMAX point; ORTHOMODE bool; SNAPMODE bool; GRIDMODE bool; OSMODE int; POLARANG angle; POLARMODE int; "
        "AUTOSNAP int; APERTURE int; PICKBOX int; PICKFIRST bool; DYNMODE int; SNAPUNIT point; GRIDUNIT point; "
        "MIRRTEXT bool; TRIMEXTENDMODE bool; EDGEMODE bool; TRIMMODE bool; COPYMODE bool; PEDITACCEPT bool; "
        "OSNAPHATCH bool; HPNAME string; HPSCALE real; HPANG angle; HPSPACE real; HPDOUBLE bool; "
        "SELECTSIMILARMODE int; CIRCLERAD real; POLYSIDES int; PLINEWID real; DONUTID real; DONUTOD real; "
        "TEXTEDITMODE bool; CETRANSPARENCY int; LASTPOINT point; TEXTJUSTIFY string; DIMSCALE real; DIMASZ real; "
        "DIMTXT real; DIMDEC int; DIMGAP real; DIMEXO real; DIMEXE real; DIMDLI real; DIMTAD int; DIMTIH bool; "
        "DIMTOH bool; DIMLFAC real; DIMLUNIT int; DIMAUNIT int; DIMADEC int; DIMTSZ real; DIMCEN real; DIMZIN int; "
        "DIMATFIT int; DIMTMOVE int; DIMJUST int; DIMCLRD int; DIMCLRE int; DIMCLRT int; DATE ro:real; "
        "CMDNAMES ro:string; DWGNAME ro:string; PLINEGEN bool; PICKSTYLE int; HPASSOC bool; "
        "ARRAYASSOCIATIVITY bool; HPISLANDDETECTION int; HPBOUNDRETAIN bool; GFNAME int; GFANG angle; "
        "GFSHIFT bool; GFCLRSTATE bool; GFCLR1 string; GFCLR2 string; GFCLRLUM real");
}

rt::Map<rt::Str, rt::Str> buildAnnoVarKinds() {
    return kindTable("CANNOSCALE string; CANNOSCALEVALUE ro:real; ANNOALLVISIBLE bool; ANNOAUTOSCALE int; "
                     "SELECTIONANNODISPLAY bool; HPANNOTATIVE bool");
}

rt::Map<rt::Str, rt::Str> buildLoVarKinds() {
    return kindTable("TILEMODE bool; CTAB string; CVPORT int; PSLTSCALE bool; MSLTSCALE bool; MAXACTVP int; "
                     "VPMAXIMIZEDSTATE ro:bool; LAYOUTCREATEVIEWPORT bool; PSVPSCALE real");
}

rt::Map<rt::Str, rt::Str> buildRfVarKinds() {
    return kindTable("IMAGEFRAME int; XCLIPFRAME int; VISRETAIN bool; XLOADCTL int; XREFTYPE bool; "
                     "BINDTYPE bool; XREFNOTIFY int; HPGAPTOL real; HPSEPARATE bool; HPDRAWORDER int; "
                     "HPTRANSPARENCY string; HPINHERIT bool; HPORIGINMODE int; TDCREATE ro:real; "
                     "TDUPDATE ro:real; TDINDWG ro:real; TDUSRTIMER ro:real; CALCINPUT bool");
}

rt::Set<rt::Str> buildDrVars() {
    rt::Set<rt::Str> out;
    for (std::string_view w : words("SNAPSTYL SNAPISOPAIR CMLSTYLE CMLJUST CMLSCALE ATTMODE INSBASE UCSORG UCSXANG "
                                    "UCSNAME UCSICON LAYERPMODE TRACEWID SKPOLY SKETCHINC SKTOLERANCE ATTDIA ATTREQ "
                                    "LIMCHECK BLOCKEDITOR REFEDITNAME WORLDUCS"))
        out.insert(rt::Str(w));
    return out;
}

rt::Map<rt::Str, rt::Str> buildAnVarKinds() {
    return kindTable("QTEXTMODE bool; DIMASSOC int; FIELDEVAL int; FIELDDISPLAY bool; CENTERCROSSSIZE string; "
                     "CENTERCROSSGAP string; CENTEREXE real; CENTERMARKEXE bool; CENTERLTYPE string; "
                     "CENTERLTSCALE real; CENTERLAYER string; DWGPREFIX ro:string; DWGNAME ro:string");
}
// clang-format on

rt::List<rt::Str> buildVarNames();

constinit rt::ModuleConst<rt::Map<rt::Str, bool>> cTransparentNames{"cmd.cTransparentNames", &buildTransparentNames};
constinit rt::ModuleConst<rt::Map<rt::Str, bool>> cDropsSelection{"cmd.cDropsSelection", &buildDropsSelection};
constinit rt::ModuleConst<rt::Str> cSelHelp{"cmd.cSelHelp", &buildSelHelp};
constinit rt::ModuleConst<rt::Map<rt::Str, rt::Str>> cVarKinds{"cmd.cVarKinds", &buildVarKinds};
constinit rt::ModuleConst<rt::List<rt::Str>> cVarNames{"cmd.cVarNames", &buildVarNames};
constinit rt::ModuleConst<rt::Map<rt::Str, rt::Str>> cAnnoVarKinds{"cmd.cAnnoVarKinds", &buildAnnoVarKinds};
constinit rt::ModuleConst<rt::Map<rt::Str, rt::Str>> cLoVarKinds{"cmd.cLoVarKinds", &buildLoVarKinds};
constinit rt::ModuleConst<rt::Map<rt::Str, rt::Str>> cRfVarKinds{"cmd.cRfVarKinds", &buildRfVarKinds};
constinit rt::ModuleConst<rt::Set<rt::Str>> cDrVars{"cmd.cDrVars", &buildDrVars};
constinit rt::ModuleConst<rt::Map<rt::Str, rt::Str>> cAnVarKinds{"cmd.cAnVarKinds", &buildAnVarKinds};

rt::List<rt::Str> buildVarNames() {
    std::vector<rt::Str> names;
    for (const auto& [name, kind] : cVarKinds()) names.push_back(name);
    std::sort(names.begin(), names.end(), [](const rt::Str& a, const rt::Str& b) { return a.view() < b.view(); });
    rt::List<rt::Str> out = rt::List<rt::Str>::withCapacity(static_cast<int64_t>(names.size()));
    for (const rt::Str& n : names) out.push(n);
    return out;
}

bool upperIs(const rt::Str& name, const char* a, const char* b) {
    rt::Str u = name.uppercased();
    return u.view() == a || u.view() == b;
}

} // namespace

const rt::Map<rt::Str, bool>& getCTransparentNames() { return cTransparentNames(); }
const rt::Map<rt::Str, bool>& getCDropsSelection() { return cDropsSelection(); }
const rt::Str& getCSelHelp() { return cSelHelp(); }
const rt::Map<rt::Str, rt::Str>& getCVarKinds() { return cVarKinds(); }
const rt::List<rt::Str>& getCVarNames() { return cVarNames(); }
const rt::Map<rt::Str, rt::Str>& getCAnnoVarKinds() { return cAnnoVarKinds(); }
const rt::Map<rt::Str, rt::Str>& getCLoVarKinds() { return cLoVarKinds(); }
const rt::Map<rt::Str, rt::Str>& getCRfVarKinds() { return cRfVarKinds(); }
const rt::Set<rt::Str>& getCDrVars() { return cDrVars(); }
const rt::Map<rt::Str, rt::Str>& getCAnVarKinds() { return cAnVarKinds(); }

bool isAnnoScaleVar(const rt::Str& name) { return cAnnoVarKinds().contains(name.uppercased()); }
bool isLayoutVar(const rt::Str& name) { return cLoVarKinds().contains(name.uppercased()); }
bool isRefVar(const rt::Str& name) { return cRfVarKinds().contains(name.uppercased()); }
bool isAnnotationVar(const rt::Str& name) { return cAnVarKinds().contains(name.uppercased()); }
bool isDelObjFontAltVar(const rt::Str& name) { return upperIs(name, "DELOBJ", "FONTALT"); }
bool isViewTwistVar(const rt::Str& name) { return upperIs(name, "VIEWTWIST", "UCSFOLLOW"); }

bool isVariableName(const rt::Str& name) {
    rt::Str u = name.uppercased();
    return cVarKinds().contains(u) || isAnnoScaleVar(u) || u == "CTABLESTYLE"_s || isLayoutVar(u) || isRefVar(u) ||
           cDrVars().contains(u) || isAnnotationVar(u) || isDelObjFontAltVar(u) || isViewTwistVar(u);
}

} // namespace zed::cmd
