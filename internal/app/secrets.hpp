#pragma once

#include <string>
#include <vector>

// What no line of the program may show, on a screen or in a log: the printer
// (term::Printable) writes "***" in place of each.
namespace vexlat::app {

// The API key the configuration holds now (typed in the wizard, read from
// vexlat.json or given by VEXLAT_API_KEY), and the user information and
// password of the proxy libcurl takes from the environment for the service,
// each as written and percent-decoded.
std::vector<std::string> Secrets();

// Makes Secrets the printer's source: each face calls it first, before any
// thread prints.
void HideSecrets();

}  // namespace vexlat::app
