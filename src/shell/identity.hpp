// The application's identity: name, identifier, version, build, description, company and legal
// notice, set once as the first thing the program's main does, and read back wherever the name or
// version is written (project files, the update check, the about text).
//
//     shell::setAppIdentity();
//     rt::List<rt::Str> info = rt::appInfo();   // info[0] == "Zedarez", info[2] == "0.2.1"
#pragma once

namespace zed::shell {

void setAppIdentity();

} // namespace zed::shell
