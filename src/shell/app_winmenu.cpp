#include "shell/app_winmenu.hpp"

#include "shell/app_services.hpp"
#include "ui/view/views.hpp"

namespace zed::shell {

void windowMenuItems(AppStateBinding binding) {
    using namespace ui::views;
    // Choosing "Start" leaves the title as it is; choosing a document names it in the title.
    menuItem("Start"_s, rt::fn(rt::borrow(binding), [](rt::Lens<AppState> b) { b().currentDocument = -1; }), {},
             binding().currentDocument < 0);
    const int64_t count = binding().documents.size();
    for (int64_t i = 0; i < count; ++i) {
        menuItem(binding().documents[i].displayName,
                 rt::fn(rt::borrow(binding), i,
                        [](rt::Lens<AppState> b, int64_t index) {
                            b().currentDocument = index;
                            updateWindowTitle(b());
                        }),
                 {}, i == binding().currentDocument);
    }
}

} // namespace zed::shell
