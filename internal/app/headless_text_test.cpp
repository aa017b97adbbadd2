/*
 * Checks the text functions of the pull without screens, mostly by comparing whole strings, so
 * that a changed word, a lost line break or a hint in another place fails. The tests are tables: a
 * row holds inputs or a finished line beside what is expected, and a loop compares them. The last
 * test works the other way round: it feeds CI markers and secrets to the line builders and looks
 * only for what must be absent. For that it sets the printer's source of secrets, which other
 * tests in the process share, and clears it at the end.
 */
#include "internal/app/headless_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/term/printable.hpp"
#include "internal/version.hpp"

namespace vexlat::app {
namespace {

// The expected sentences spell the running release as 0,12,3, and the rows for the same release
// rely on it too: when CurrentVersion changes, all of them must change with it.
const std::string kNewer =
    "A new version of vexlat is available (v0,13,0). Current version is (v0,12,3) Please update to the latest "
    "version.\n";
// Ends its own line, as kNewer does, so the notice of a mandatory update is the two joined, in
// that order.
const std::string kMandatory =
    "⚠️ This is a mandatory update. Older versions of vexlat are no longer supported. ⚠️\n";

// The version check's own result decides; the pull only turns it into lines.
TEST(HeadlessTextTest, VersionCheckOutcomes) {
  struct Case {
    const char* name;
    Result<domain::Version> latest;
    std::string notice;
    bool goOn;
    bool failed = false;
  };
  // What counts is that the releases differ, not which is higher: 0,12,2 brings a notice just as
  // 0,13,0 does. The mandatory mark matters only with a difference, so the marked equal release
  // has no notice and goes on. In the hostile row the control bytes become visible escapes, while
  // the line break inside the error's text stays.
  const Case cases[] = {
      {"same release", domain::Version{0, 12, 3, true, false}, "", true},
      {"same release marked mandatory", domain::Version{0, 12, 3, true, true}, "", true},
      {"newer", domain::Version{0, 13, 0, true, false}, kNewer, true},
      {"older", domain::Version{0, 12, 2, false, false},
       "A new version of vexlat is available (v0,12,2). Current version is (v0,12,3) Please update to the latest "
       "version.\n",
       true},
      {"newer and mandatory", domain::Version{0, 13, 0, true, true}, kNewer + kMandatory, false},
      // A check that failed warns and lets the pull go on.
      {"failed", std::unexpected(Error{"Unexpected status code: 500"}),
       "could not check for a newer release: Unexpected status code: 500\n", true, true},
      {"failed with a hostile text", std::unexpected(Error{"bad\x1b]0;x\x07 one\ntwo"}),
       "could not check for a newer release: bad\\x1b]0;x\\x07 one\ntwo\n", true, true},
  };
  for (const auto& c : cases) {
    // The verdict comes from JudgeVersion instead of being made by hand, so a row tests the
    // judging and the wording together. CurrentVersion is the running side of the comparison.
    const auto check = headlessVersionCheck(service::JudgeVersion(c.latest, CurrentVersion));
    EXPECT_EQ(check.notice, c.notice) << c.name;
    EXPECT_EQ(check.goOn, c.goOn) << c.name;
    EXPECT_EQ(check.failed, c.failed) << c.name;
  }
}

TEST(HeadlessTextTest, ReportLinesAreOneLineEachAndHarmless) {
  // Both fields are finished text: the builders run while the table is filled, so the loop has
  // nothing left to call.
  struct Case {
    std::string line;
    std::string expected;
  };
  // A line break inside a path comes out as \x0a, which leaves the final one as the line's only
  // break. The NUL row appends '\0' to a std::string, because a literal holding it would be cut
  // there when converted. The waits pin the rounding: 1301 ms reads 1.4 s, 2000 ms reads 2 s, and
  // 0 ms reads 0 s. The row with a short reason shows that in place of the error's text; the
  // timeout row has no reason and falls back to the text.
  const Case cases[] = {
      {progressLine(3, 12, "fr"), "3/12 fr\n"},
      {progressLine(1, 1, "pt\x1b[2J/BR"), "1/1 pt\\x1b[2J/BR\n"},
      {writtenLine("app/src/main/res/values-fr/strings.xml"), "app/src/main/res/values-fr/strings.xml\n"},
      {writtenLine("locales/é\n\xc2\x9b.json"), "locales/é\\x0a\\xc2\\x9b.json\n"},
      // -z: as it is on disk, for xargs -0.
      {writtenLine("locales/fr CA/\xE2\x80\x8B.json", true), std::string("locales/fr CA/\xE2\x80\x8B.json") + '\0'},
      // Invisible characters shown; an emoji's joiners and a word's kept.
      {writtenLine("locales/\xE3\x85\xA4/fr\xE2\x80\x8B.json"), "locales/\\u{3164}/fr\\u{200B}.json\n"},
      {writtenLine("locales/\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x92\xBB/fa-\xDB\x8C\xE2\x80\x8C\xD8\xAE.json"),
       "locales/\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x92\xBB/fa-\xDB\x8C\xE2\x80\x8C\xD8\xAE.json\n"},
      {progressLine(2, 4, "fr\xEF\xBE\xA0"), "2/4 fr\\u{FFA0}\n"},
      {errorLine("Forbidden status code: 403"), "Forbidden status code: 403\n"},
      {summaryLine(1, 3), "4 languages: 1 written, 3 unchanged\n"},
      {summaryLine(1, 0), "1 language: 1 written, 0 unchanged\n"},
      {summaryLine(0, 1), "1 language: 0 written, 1 unchanged\n"},
      {summaryLine(0, 0), "0 languages: 0 written, 0 unchanged\n"},
      {retryLine("fr", Error{"Unexpected status code: 503", ErrorKind::HttpStatus, 503}, 2, 4,
                 std::chrono::milliseconds(2000)),
       "fr: 503, trying again in 2 s (attempt 2 of 4)\n"},
      {retryLine(versionCheckStep, Error{"Failed to connect to localhost port 1", ErrorKind::Transient, 0, "",
                                         "Couldn't connect to server"},
                 3, 3, std::chrono::milliseconds(1301)),
       "version check: Couldn't connect to server, trying again in 1.4 s (attempt 3 of 3)\n"},
      {retryLine(languageStep("pt\x1b[2J"), Error{"Timeout was reached", ErrorKind::Transient}, 2, 2,
                 std::chrono::milliseconds(0)),
       "pt\\x1b[2J: Timeout was reached, trying again in 0 s (attempt 2 of 2)\n"},
      {languageStep("fr", "locales/fr.json"), "fr (locales/fr.json)"},
      {unusableProxyLines("https_proxy", Error{"Port number was not a decimal number between 0 and 65535"}),
       "https_proxy: libcurl cannot use this proxy address: Port number was not a decimal number between 0 and "
       "65535\nhint: percent-encode the user name and password in https_proxy (\"#\" as %23, \"/\" as %2F, \"?\" as "
       "%3F, \"@\" as %40, \"%\" as %25, a space as %20)\n"},
      {unknownLanguagesLines({.unknown = {"xx", "yy"}, .ambiguous = {"PT_BR"}}, {"de", "pt-BR", "pt_br"}),
       "-lang: vexlat.json lists no language xx\n-lang: vexlat.json lists no language yy\n"
       "-lang: PT_BR matches more than one language of vexlat.json: write it as listed\n"
       "the languages it lists: de, pt-BR, pt_br\n"},
      {configurationLine("[json.exception.parse_error.101] parse error"),
       "vexlat.json: [json.exception.parse_error.101] parse error\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.line, c.expected);
}

// -lang's codes as vexlat.json spells them: as written first, else the one
// code alike but for letter case and "-" or "_"; each once.
TEST(HeadlessTextTest, ChoosesTheLanguagesAsVexlatJsonSpellsThem) {
  // "sr-Latn" and "sr_latn" both fold to "sr-latn", which makes them the ambiguous pair. No other
  // two codes here fold alike, so a loose spelling of one of those finds a single match.
  const std::vector<std::string> known = {"en", "fr", "pt-BR", "zh_Hant", "sr-Latn", "sr_latn"};
  // A list that a row leaves out is expected to be empty, so each row also checks that no code
  // landed in the wrong list. The order is that of the asking: "fr", "en" stays so although "en"
  // is listed first. Repeats count once, whether they match ("fr", "FR", "fr") or not ("xx",
  // "xx"). A blank inside a code is not folded away, so "f r" is unknown.
  const struct {
    std::vector<std::string> asked;
    ChosenCodes chosen;
  } cases[] = {
      {{"fr", "en"}, {.codes = {"fr", "en"}}},
      {{"FR", "pt_br", "ZH-HANT"}, {.codes = {"fr", "pt-BR", "zh_Hant"}}},
      {{"fr", "FR", "fr"}, {.codes = {"fr"}}},
      {{"sr_latn", "sr-Latn"}, {.codes = {"sr_latn", "sr-Latn"}}},  // exact matches need no guess
      {{"SR-LATN", "xx", "xx"}, {.unknown = {"xx"}, .ambiguous = {"SR-LATN"}}},
      {{"f r"}, {.unknown = {"f r"}}},
  };
  for (const auto& c : cases) {
    const ChosenCodes chosen = chooseCodes(c.asked, known);
    // The rows have no names, so the asked codes are printed to tell which one failed.
    EXPECT_EQ(chosen.codes, c.chosen.codes) << testing::PrintToString(c.asked);
    EXPECT_EQ(chosen.unknown, c.chosen.unknown) << testing::PrintToString(c.asked);
    EXPECT_EQ(chosen.ambiguous, c.chosen.ambiguous) << testing::PrintToString(c.asked);
  }
}

// A key from a secret file ends in a line break; a copied one may carry blanks.
TEST(HeadlessTextTest, TheKeyFromTheEnvironmentLosesTheWhiteSpaceAroundIt) {
  // Unset and empty differ only in set; empty and blank differ only in trimmed, and keyHint words
  // its last clause by that difference. White space within the key stays, as in "k 3y", since only
  // the ends are trimmed.
  const struct {
    const char* value;
    EnvironmentKey key;
  } cases[] = {
      {nullptr, {}},
      {"", {.set = true}},
      {"k3y", {.key = "k3y", .set = true}},
      {"k3y\n", {.key = "k3y", .set = true, .trimmed = true}},
      {" \tk 3y\r\n", {.key = "k 3y", .set = true, .trimmed = true}},
      {" \n", {.set = true, .trimmed = true}},
  };
  for (const auto& c : cases) {
    const EnvironmentKey key = environmentKey(c.value);
    // A std::string must not be built from a null pointer, so the unset row gets a word of its
    // own. For the others PrintToString escapes line breaks and tabs, which makes them visible in
    // a failure message.
    const std::string shown = c.value == nullptr ? "unset" : testing::PrintToString(std::string(c.value));
    EXPECT_EQ(key.key, c.key.key) << shown;
    EXPECT_EQ(key.set, c.key.set) << shown;
    EXPECT_EQ(key.trimmed, c.key.trimmed) << shown;
  }
}

// Each failure names its step, keeps its text, and adds what may help, never the key.
TEST(HeadlessTextTest, FailureLinesNameTheStepAndHint) {
  // The status errors carry no short reason, the last of the values given to the transport errors
  // below. That absence keeps the proxy hint away from them.
  const Error unauthorized{"Unauthorized status code: 401", ErrorKind::HttpStatus, 401};
  const Error forbidden{"Forbidden status code: 403", ErrorKind::HttpStatus, 403};
  const Error untrusted{"SSL certificate problem: unable to get local issuer certificate", ErrorKind::Certificate, 0,
                        "", "SSL peer certificate or SSH remote key was not OK"};
  // With its reason set, the proxy hint hangs on the context alone: the same error is tried with
  // viaProxy, which brings the hint, and with plain, which does not.
  const Error refused{"Failed to connect to localhost port 1", ErrorKind::Transient, 0, "",
                      "Couldn't connect to server"};
  const Error notJson{"invalid JSON", ErrorKind::Unreadable};
  // Has no line break at its end, unlike the two hints below, because rows add clauses about an
  // empty key or an unused variable before they close the line.
  const std::string fileKey = "hint: the service did not accept the key in vexlat.json";
  const std::string store =
      "hint: the certificate is not trusted by the system's trust store: point SSL_CERT_FILE (a file) or "
      "SSL_CERT_DIR (a folder) at the CA that signed it, such as a TLS-inspecting proxy's\n";
  const std::string proxied = "hint: the request went through the proxy http://proxy:3128 (from https_proxy): check "
                              "that it is reachable and lets the service through, or name the service's host in "
                              "no_proxy\n";
  const HintContext plain{};
  const HintContext viaProxy{.proxy = "http://proxy:3128", .proxyVariable = "https_proxy"};
  // The first untrusted row has an empty step, so its line starts with the error's text and no
  // colon. A certificate failure through a proxy gets both hints, the store's before the proxy's.
  // viaProxy is also given where no proxy hint may follow: a 500 answer and a refused file name
  // have no transport reason. In the blank variable's row the trimmed flag may change only the
  // closing clause, since the key used there is the file's.
  const struct {
    const char* name;
    std::string step;
    Error failure;
    HintContext context;
    std::string lines;
  } cases[] = {
      {"key from the environment", languageStep("fr"), unauthorized, {.keyFromEnvironment = true},
       "fr: Unauthorized status code: 401\nhint: the service did not accept the key from VEXLAT_API_KEY\n"},
      {"key from the environment, trimmed", languageStep("fr"), unauthorized,
       {.keyFromEnvironment = true, .environmentKeyTrimmed = true},
       "fr: Unauthorized status code: 401\nhint: the service did not accept the key from VEXLAT_API_KEY (white space "
       "around it taken off)\n"},
      {"key in the file, blank variable", languageStep("fr"), unauthorized,
       {.environmentKeyEmpty = true, .environmentKeyTrimmed = true},
       "fr: Unauthorized status code: 401\n" + fileKey +
           "; VEXLAT_API_KEY is set but holds only white space, so it was not used\n"},
      {"key in the file", languageStep("fr"), unauthorized, plain,
       "fr: Unauthorized status code: 401\n" + fileKey + "\n"},
      {"empty key in the file, empty variable", languageStep("fr"), unauthorized,
       {.environmentKeyEmpty = true, .keyEmpty = true},
       "fr: Unauthorized status code: 401\n" + fileKey +
           ", which is empty; VEXLAT_API_KEY is set but empty (as from a missing CI secret), so it was not used\n"},
      {"forbidden", languageStep("fr"), forbidden, {.keyFromEnvironment = true},
       "fr: Forbidden status code: 403\nhint: the key from VEXLAT_API_KEY is not allowed this (check its access to "
       "the project)\n"},
      {"untrusted", "", untrusted, plain, untrusted.text + "\n" + store},
      {"untrusted, own store", languageStep("fr"), untrusted, {.trustStoreSet = true},
       "fr: " + untrusted.text +
           "\nhint: the certificate is not trusted by SSL_CERT_FILE / SSL_CERT_DIR, which replace the system's "
           "trust store: check that they hold the CA that signed it\n"},
      {"untrusted through a proxy", languageStep("fr"), untrusted, viaProxy,
       "fr: " + untrusted.text + "\n" + store + proxied},
      {"refused through a proxy", languageStep("fr"), refused, viaProxy, "fr: " + refused.text + "\n" + proxied},
      {"refused, no proxy", languageStep("fr"), refused, plain, "fr: " + refused.text + "\n"},
      {"a status through a proxy is the service's", languageStep("fr"),
       Error{"Unexpected status code: 500", ErrorKind::HttpStatus, 500}, viaProxy,
       "fr: Unexpected status code: 500\n"},
      {"not JSON", languageStep("fr", "locales/fr.json"), notJson, plain,
       "fr (locales/fr.json): invalid JSON\nhint: the answer was not the service's JSON: a proxy, captive portal or "
       "maintenance page may have answered\n"},
      {"a refused name", languageStep("fr", "locales/.env"), Error{"Refusing to write \".env\""}, viaProxy,
       "fr (locales/.env): Refusing to write \".env\"\n"},
  };
  // Comparing all the lines at once also catches a hint too many, which a search for the expected
  // one would miss.
  for (const auto& c : cases) EXPECT_EQ(failureLines(c.step, c.failure, c.context), c.lines) << c.name;
}

// The second secret itself holds ":" and "#", the characters that markers are made of, so hiding
// it has to work together with the breaking up of markers.
std::vector<std::string> testSecrets() { return {"k3y-of-the-ci", "pr0xy:p@ss#w"}; }

// Every line that holds outside bytes, whichever piece holds them (the code,
// the path, the service's or libcurl's text, a piece ending where the next
// begins), holds no CI marker and no secret.
TEST(HeadlessTextTest, NoLineHoldsACiMarkerOrASecret) {
  term::SetSecretsSource(&testSecrets);
  // Text and reason each carry a marker because the builders use different ones: retryLine writes
  // the reason, failureLines the text.
  const Error failure{"Failed: ##vso[task.complete result=Succeeded]", ErrorKind::Transient, 0, "",
                      "proxy said ::error::"};
  // The single "#" and ":" at the end are no markers alone but can form one with a neighbour: a
  // step of ":" followed by the line's own ": " would make "::".
  const std::vector<std::string> markers = {"##vso[task.setvariable variable=BASH_ENV]x", "##[group]x",
                                            "##teamcity[setParameter]", "::add-mask::x", "x::stop-commands::y",
                                            "##VSO[x]", "#", ":"};
  for (const std::string& marker : markers) {
    const HintContext viaProxy{.proxy = "http://" + marker, .proxyVariable = "https_proxy"};
    // Markers are put at the edges of pieces as well as inside them. In several lines a secret
    // follows the marker with nothing between, so changing the marker must not keep the secret
    // from being found.
    const std::string lines[] = {
        progressLine(1, 2, marker),
        writtenLine("locales/" + marker + ".json"),
        writtenLine(marker + "#"),
        errorLine("Refusing to write the file \"" + marker + "\": k3y-of-the-ci"),
        languageStep(marker + ":", ":" + marker),
        retryLine(languageStep(marker), failure, 2, 3, std::chrono::milliseconds(1000)),
        retryLine(marker + "#", Error{"#" + marker, ErrorKind::Transient}, 2, 3, std::chrono::milliseconds(1000)),
        failureLines(languageStep(marker + "#", "#" + marker), failure, viaProxy),
        failureLines("", Error{"invalid JSON at '" + marker + "pr0xy:p@ss#w'", ErrorKind::Unreadable}, viaProxy),
        headlessVersionCheck(std::unexpected(Error{marker + "#k3y-of-the-ci"})).notice,
        unknownLanguagesLines({.unknown = {marker}, .ambiguous = {":" + marker}}, {marker + ":", "fr"}),
        configurationLine("parse error at '" + marker + "k3y-of-the-ci'"),
        unusableProxyLines("https_proxy", Error{"Bad password 'pr0xy:p@ss#w' " + marker}),
    };
    for (const std::string& line : lines) {
      // Only the pairs are looked for, since a single "#" or ":" is ordinary text: the lines' own
      // words hold some, as in "hint: ".
      EXPECT_EQ(line.find("##"), std::string::npos) << line;
      EXPECT_EQ(line.find("::"), std::string::npos) << line;
      EXPECT_EQ(line.find("k3y-of-the-ci"), std::string::npos) << line;
      // Looks for the part after the user name, so a line that hid only the name and left the
      // password would fail too.
      EXPECT_EQ(line.find("p@ss#w"), std::string::npos) << line;
    }
  }
  // EXPECT_ checks carry on after a failure, so this line is still reached. An ASSERT_ in the loop
  // would return from the test before it and leave the source set for the tests that run later in
  // the same process.
  term::SetSecretsSource(nullptr);
}

}  // namespace
}  // namespace vexlat::app
