// The letter tables of the Military Grid Reference System: latitude bands, the 100 km row and column
// letters of the UTM zones and of the polar (UPS) areas. I and O never occur.
//
//     char band = geodesy::bandLetters().view()[(lat + 80) / 8];   // "CDEFGHJKLMNPQRSTUVWX"
#pragma once

#include "rt/module_const.hpp"
#include "rt/str.hpp"

namespace geodesy {

rt::Str buildBandLetters();
rt::Str buildUtmRows();
rt::List<rt::Str> buildUtmColumns();
rt::List<rt::Str> buildUpsRows();
rt::List<rt::Str> buildUpsColumns();

inline constinit rt::ModuleConst<rt::Str> bandLetters{"geodesy.bandLetters", &buildBandLetters};
inline constinit rt::ModuleConst<rt::Str> utmRows{"geodesy.utmRows", &buildUtmRows};
inline constinit rt::ModuleConst<rt::List<rt::Str>> utmColumns{"geodesy.utmColumns", &buildUtmColumns};
inline constinit rt::ModuleConst<rt::List<rt::Str>> upsRows{"geodesy.upsRows", &buildUpsRows};
inline constinit rt::ModuleConst<rt::List<rt::Str>> upsColumns{"geodesy.upsColumns", &buildUpsColumns};

// Builds every constant of the package in the start-up order: the letter tables, the method list,
// the New Zealand coefficients, the quadrature rule and the registry tables.
void forceConstants();

} // namespace geodesy
