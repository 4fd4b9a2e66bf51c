#include "ui/input.hpp"

namespace ui {

void ui_input_install() {
    static ScriptInput table;
    static bool filled = false;
    if (!filled) {
        filled = true;
        // Each input area adds its fields here.
    }
    ui_set_script_input(&table);
}

} // namespace ui
