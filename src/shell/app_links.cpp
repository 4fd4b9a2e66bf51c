#include "shell/app_links.hpp"

#include "shell/app_services.hpp"
#include "rt/env.hpp"

namespace zed::shell {

void runLinkAction(AppStateBinding binding, const rt::Str& link) {
    // Prefixes compare bytes, case and all: "HTTPS://..." is a help page key like any other.
    if (link.hasPrefix("http://"_s) || link.hasPrefix("https://"_s)) {
        (void)rt::shellOpen(link);
        return;
    }
    if (link.hasPrefix("run:"_s)) {
        const rt::Str name = link.slice(4, link.count());
        if (hasCurrentDocument(binding())) {
            runMenuCommand(binding, name);
        } else {
            binding().appMessages.push("Open a drawing to run "_s + name + "."_s);
        }
        return;
    }
    binding().panels.helpKey = link;
}

} // namespace zed::shell
