"""Where a pull against the sandbox must write each language's file, written out by hand."""

import sandbox_data

# (project, platform) -> [(relative path, language code)] in the order the pull writes them.
# prj-5f2a91: en (main), fr, de, es; prj-7c03be: en (main), it, nl, ja; prj-9e4417: en (main), pl.
LAYOUTS = {
    ("prj-5f2a91", "android"): [
        ("app/src/main/res/values/strings.xml", "en"),
        ("app/src/main/res/values-fr/strings.xml", "fr"),
        ("app/src/main/res/values-de/strings.xml", "de"),
        ("app/src/main/res/values-es/strings.xml", "es"),
    ],
    ("prj-5f2a91", "ios"): [
        ("Resources/en.lproj/Localizable.strings", "en"),
        ("Resources/fr.lproj/Localizable.strings", "fr"),
        ("Resources/de.lproj/Localizable.strings", "de"),
        ("Resources/es.lproj/Localizable.strings", "es"),
    ],
    ("prj-5f2a91", "json"): [
        ("locales/en.json", "en"),
        ("locales/fr.json", "fr"),
        ("locales/de.json", "de"),
        ("locales/es.json", "es"),
    ],
    ("prj-7c03be", "android"): [
        ("app/src/main/res/values/strings.xml", "en"),
        ("app/src/main/res/values-it/strings.xml", "it"),
        ("app/src/main/res/values-nl/strings.xml", "nl"),
        ("app/src/main/res/values-ja/strings.xml", "ja"),
    ],
    ("prj-7c03be", "json"): [
        ("locales/en.json", "en"),
        ("locales/it.json", "it"),
        ("locales/nl.json", "nl"),
        ("locales/ja.json", "ja"),
    ],
    ("prj-9e4417", "gettext"): [
        ("locale/en/LC_MESSAGES/messages.po", "en"),
        ("locale/pl/LC_MESSAGES/messages.po", "pl"),
    ],
    ("prj-9e4417", "json"): [
        ("locales/en.json", "en"),
        ("locales/pl.json", "pl"),
    ],
}


def expected_files(project_id, platform_code):
    """{relative path: bytes} of every file a pull writes; the bytes are what the sandbox serves."""
    render = sandbox_data._FORMATS[platform_code][2]
    return {path: render(code).encode("utf-8") for path, code in LAYOUTS[(project_id, platform_code)]}
