#include "ui/input/input.hpp"

#include "ui/input/completion_popup.hpp"
#include "ui/host/host_menus.hpp"
#include "ui/input/input_keys.hpp"
#include "ui/input/input_pointer.hpp"
#include "ui/text/rich_editor.hpp"

namespace ui {

void ui_input_install() {
    static ScriptInput table;
    static bool filled = false;
    if (!filled) {
        filled = true;
        // Each input area adds its fields here.
        ui_menu_input_fill(table);
        ui_completion_input_fill(table);
        ui_pointer_input_fill(table);
        ui_keyboard_input_fill(table);
        ui_rich_editor_input_fill(table);
    }
    ui_set_script_input(&table);
    ui_keyboard_install();
}

} // namespace ui
