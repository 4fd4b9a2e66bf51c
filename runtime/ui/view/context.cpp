#include "ui/view/context.hpp"

namespace ui::detail {

// Constant-initialised and trivially destroyed: reaching it needs no guard, and it is still there
// for code that runs while the thread ends.
constinit thread_local Context tContext;

} // namespace ui::detail
