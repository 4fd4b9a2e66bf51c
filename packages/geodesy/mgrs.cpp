// The MGRS letter tables, and the start-up order of the package's constants.
#include "geodesy/mgrs.hpp"

#include "geodesy/projections.hpp"
#include "geodesy/rhumb.hpp"
#include "geodesy/tables.hpp"

namespace geodesy {

rt::Str buildBandLetters() {
    return rt::Str("CDEFGHJKLMNPQRSTUVWX");
}
rt::Str buildUtmRows() {
    return rt::Str("ABCDEFGHJKLMNPQRSTUV");
}
rt::List<rt::Str> buildUtmColumns() {
    return {rt::Str("ABCDEFGH"), rt::Str("JKLMNPQR"), rt::Str("STUVWXYZ")};
}
rt::List<rt::Str> buildUpsRows() {
    return {rt::Str("ABCDEFGHJKLMNPQRSTUVWXYZ"), rt::Str("ABCDEFGHJKLMNP")};
}
rt::List<rt::Str> buildUpsColumns() {
    return {rt::Str("JKLPQRSTUXYZ"), rt::Str("ABCFGHJKLPQR"), rt::Str("RSTUXYZ"), rt::Str("ABCFGHJ")};
}

void forceConstants() {
    bandLetters.force();
    utmColumns.force();
    utmRows.force();
    upsColumns.force();
    upsRows.force();
    projectionMethods.force();
    nzmgB.force();
    glNodes.force();
    glWeights.force();
    forceTables();
}

} // namespace geodesy
