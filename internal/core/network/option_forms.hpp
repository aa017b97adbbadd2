#pragma once

namespace vexlat::network {

// Which form of an option the loaded libcurl takes, where a newer release
// brought a better one: the client is built against new headers but runs with
// whatever libcurl the system has, from the package's floor on.
struct OptionForms {
  // CURLOPT_PROTOCOLS_STR ("https"), else the older bit mask CURLOPT_PROTOCOLS.
  bool protocolsAsText = false;
  // CURLOPT_QUICK_EXIT: a transfer given up at the time limit does not wait for
  // a resolver that never answers. Older releases have nothing like it.
  bool quickExit = false;
};

// The releases that brought them, as curl_version_info's version_num gives a
// release: 0xXXYYZZ for XX.YY.ZZ.
inline constexpr unsigned int ProtocolsAsTextFrom = 0x075500;  // 7.85.0
inline constexpr unsigned int QuickExitFrom = 0x075700;        // 7.87.0

// The forms a libcurl of release `versionNum` takes.
OptionForms ChooseOptionForms(unsigned int versionNum);

}  // namespace vexlat::network
