"""Where a pull against the sandbox must write each language's file."""

import sandbox_data


def expected_files(project_id, platform_code, translations_path=None):
    """{relative path: bytes} of every file a pull writes, by the platform's folder layout."""
    platform = sandbox_data.platform_by_code(platform_code)
    base = platform["default_path"] if translations_path is None else translations_path
    project = next(p for p in sandbox_data.projects_answer() if p["id"] == project_id)
    files = {}
    for language in project["languages"]:
        code = language["code"]
        if not platform["has_lang_dir"]:
            folder = ""
        elif platform["lang_code_as_prefix"]:
            folder = code + platform["lang_dir_separator"] + platform["lang_dir_suffix"] + "/"
        elif language["main"]:
            folder = platform["lang_dir_prefix"] + "/"
        else:
            folder = platform["lang_dir_prefix"] + platform["lang_dir_separator"] + code + "/"
        record = sandbox_data.export_answer(platform_code, code)
        name_of, content_type, render, form = sandbox_data._FORMATS[platform_code]
        files[base + folder + record["filename"]] = render(code).encode("utf-8")
    return files
