// The value layer in one include: strings, lists, maps and sets, closures, lenses, module constants,
// runtime errors and results.
#pragma once

#include "rt/box.hpp"
#include "rt/error.hpp"
#include "rt/fn.hpp"
#include "rt/lens.hpp"
#include "rt/list.hpp"
#include "rt/map.hpp"
#include "rt/module_const.hpp"
#include "rt/str.hpp"
#include "rt/value.hpp"
