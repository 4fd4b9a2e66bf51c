// MULTILEADER entities turned into the entities that draw them: every leader's line (straight or
// spline) with its landing and arrowhead, an underline or overline for some attachments, and the
// content last (an MTEXT, or an INSERT of the content block with its attributes).
//
//     rt::List<core::Entity> parts = annot::mleaderGeometry(drawing, multileaderEntity);
#pragma once

#include "annot/arrows.hpp"

namespace zed::annot {

rt::List<core::Entity> mleaderGeometry(const core::Drawing& drawing, const core::Entity& entity);

} // namespace zed::annot
