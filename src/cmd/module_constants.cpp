#include "cmd/module_constants.hpp"

#include "cmd/alias.hpp"
#include "cmd/catalog.hpp"
#include "cmd/entities.hpp"
#include "cmd/names.hpp"
#include "geodesy/mgrs.hpp"
#include "geom/hatch.hpp"
#include "geom/patdata.hpp"
#include "query/grips.hpp"
#include "query/snap.hpp"
#include "units/dimensions.hpp"
#include "units/parse.hpp"
#include "units/registry.hpp"
#include "units/table.hpp"

namespace zed::cmd {

void forceModuleConstants() {
    // The command engine: the command catalog and right after it the alias map, then the name
    // tables.
    (void)getCCatalog();
    (void)getCAliasMap();
    (void)getCDropsSelection();
    (void)getCTransparentNames();
    (void)getCSelHelp();
    (void)getCVarKinds();
    (void)getCVarNames();
    (void)getCAnnoMakers();

    // Picking, snapping and grips.
    query::qEpsilon.force();
    query::allSnapKinds.force();

    // The geometry kernel's hatch pattern tables: the pattern texts, then the parsed patterns.
    geom::gPatInch.force();
    geom::gPatMM.force();
    geom::gPatExtra.force();
    geom::gPatternsInch.force();
    geom::gPatternsMM.force();

    // The packages: units, then geodesy.
    units::baseNames.force();
    units::unitRows.force();
    units::prefixRows.force();
    units::dimensionRows.force();
    units::baseSymbols.force();
    units::symbolOrder.force();
    units::functionNames.force();
    units::reg.force();
    geodesy::forceConstants();
}

} // namespace zed::cmd
