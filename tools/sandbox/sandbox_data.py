"""What the sandbox serves: projects, the platform catalogue and the exported files.

The exported files are real files in each platform's own format, built from one
small string table, so a pull against the sandbox writes files an app could use.
"""

import base64
import json

VERSION = {"major": 0, "minor": 12, "patch": 3, "latest": True, "mandatory": False}

DEMO_KEY = "vexlat-demo-key"
LIMITED_KEY = "vexlat-limited-key"

LANGUAGE_NAMES = {
    "en": "English",
    "fr": "French",
    "de": "German",
    "es": "Spanish",
    "it": "Italian",
    "nl": "Dutch",
    "ja": "Japanese",
    "pl": "Polish",
}

PROJECTS = [
    {"id": "prj-5f2a91", "name": "Shop app", "languages": ["en", "fr", "de", "es"]},
    {"id": "prj-7c03be", "name": "News reader", "languages": ["en", "it", "nl", "ja"]},
    {"id": "prj-9e4417", "name": "Internal tools", "languages": ["en", "pl"]},
]

# Projects whose export the limited key may list but not download.
LIMITED_EXPORT_DENIED = {"prj-9e4417"}

PLATFORMS = [
    {
        "code": "android",
        "name": "Android",
        "default_path": "app/src/main/res/",
        "has_lang_dir": True,
        "lang_dir_prefix": "values",
        "lang_dir_suffix": "",
        "lang_dir_separator": "-",
        "lang_code_as_prefix": False,
    },
    {
        "code": "ios",
        "name": "iOS",
        "default_path": "Resources/",
        "has_lang_dir": True,
        "lang_dir_prefix": "",
        "lang_dir_suffix": "lproj",
        "lang_dir_separator": ".",
        "lang_code_as_prefix": True,
    },
    {
        "code": "json",
        "name": "JSON (flat)",
        "default_path": "locales/",
        "has_lang_dir": False,
        "lang_dir_prefix": "",
        "lang_dir_suffix": "",
        "lang_dir_separator": "",
        "lang_code_as_prefix": False,
    },
    {
        "code": "gettext",
        "name": "gettext",
        "default_path": "locale/",
        "has_lang_dir": True,
        "lang_dir_prefix": "",
        "lang_dir_suffix": "LC_MESSAGES",
        "lang_dir_separator": "/",
        "lang_code_as_prefix": True,
    },
]

# key -> text per language; "%s" / "%d" are the apps' own placeholders.
STRINGS = {
    "app_name": {"en": "Shop", "fr": "Boutique", "de": "Laden", "es": "Tienda", "it": "Negozio",
                 "nl": "Winkel", "ja": "ショップ", "pl": "Sklep"},
    "greeting": {"en": "Hello, %s!", "fr": "Bonjour, %s !", "de": "Hallo, %s!", "es": "¡Hola, %s!",
                 "it": "Ciao, %s!", "nl": "Hallo, %s!", "ja": "こんにちは、%sさん!", "pl": "Cześć, %s!"},
    "cart_items": {"en": "%d items in your cart", "fr": "%d articles dans votre panier",
                   "de": "%d Artikel im Warenkorb", "es": "%d artículos en tu carrito",
                   "it": "%d articoli nel carrello", "nl": "%d artikelen in je winkelwagen",
                   "ja": "カートに%d個の商品", "pl": "%d produktów w koszyku"},
    "quote_hint": {"en": "Say \"hi\" & <wave>", "fr": "Dites « salut » & <saluez>",
                   "de": "Sag \"hallo\" & <winke>", "es": "Di \"hola\" & <saluda>",
                   "it": "Di' \"ciao\" & <saluta>", "nl": "Zeg \"hoi\" & <zwaai>",
                   "ja": "「やあ」と言って & <手を振る>", "pl": "Powiedz \"cześć\" & <pomachaj>"},
    "logout": {"en": "Log out", "fr": "Se déconnecter", "de": "Abmelden", "es": "Cerrar sesión",
               "it": "Esci", "nl": "Uitloggen", "ja": "ログアウト", "pl": "Wyloguj"},
}


def project_by_id(project_id):
    for project in PROJECTS:
        if project["id"] == project_id:
            return project
    return None


def platform_by_code(code):
    for platform in PLATFORMS:
        if platform["code"] == code:
            return platform
    return None


def projects_answer():
    out = []
    for project in PROJECTS:
        languages = [{"code": code, "name": LANGUAGE_NAMES[code], "main": i == 0}
                     for i, code in enumerate(project["languages"])]
        out.append({"id": project["id"], "name": project["name"], "languages": languages})
    return out


def _texts(language):
    return [(key, table.get(language, table["en"])) for key, table in STRINGS.items()]


def _android(language):
    def esc(text):
        text = text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
        return text.replace("\\", "\\\\").replace("\"", "\\\"").replace("'", "\\'")

    rows = "".join(f'    <string name="{key}">{esc(text)}</string>\n' for key, text in _texts(language))
    return f'<?xml version="1.0" encoding="utf-8"?>\n<resources>\n{rows}</resources>\n'


def _ios(language):
    def esc(text):
        return text.replace("\\", "\\\\").replace("\"", "\\\"").replace("%s", "%@")

    return "".join(f'"{key}" = "{esc(text)}";\n' for key, text in _texts(language))


def _json(language):
    return json.dumps(dict(_texts(language)), ensure_ascii=False, indent=2) + "\n"


def _gettext(language):
    def esc(text):
        return text.replace("\\", "\\\\").replace("\"", "\\\"")

    head = ('msgid ""\nmsgstr ""\n'
            f'"Language: {language}\\n"\n'
            '"Content-Type: text/plain; charset=UTF-8\\n"\n\n')
    english = dict(_texts("en"))
    rows = "".join(f'msgid "{esc(english[key])}"\nmsgstr "{esc(text)}"\n\n' for key, text in _texts(language))
    return head + rows


# platform code -> (file name for a language, content type, renderer, base64 form)
_FORMATS = {
    "android": (lambda lang: "strings.xml", "application/xml", _android, "bare"),
    "ios": (lambda lang: "Localizable.strings", "text/plain", _ios, "lines"),
    "json": (lambda lang: f"{lang}.json", "application/json", _json, "data-url"),
    "gettext": (lambda lang: "messages.po", "text/x-gettext-translation", _gettext, "data-url"),
}


def encode(data, form, content_type):
    if form == "lines":
        return base64.encodebytes(data).decode("ascii")
    text = base64.b64encode(data).decode("ascii")
    if form == "data-url":
        return f"data:{content_type};base64,{text}"
    return text


def export_answer(platform_code, language):
    """The CodecFile record for one language in one platform's format."""
    name_of, content_type, render, form = _FORMATS[platform_code]
    data = render(language).encode("utf-8")
    return {
        "filename": name_of(language),
        "contentType": content_type,
        "size": len(data),
        "base64": encode(data, form, content_type),
    }
