/*
 * Ties record types to their JSON keys at compile time, so that one generic reader serves them
 * all. RecordReader walks a record's tuple to find the field a key names, then reaches the value
 * through the member pointer. The record's name and the key also form the path in its errors, such
 * as "Conf.api_key".
 */
#pragma once

#include <tuple>

#include "internal/core/domain/records.hpp"

namespace vexlat::domain {

// One field of a record: its JSON key and its member.
template <class R, class F>
struct Field {
  const char* key;
  F R::*member;
};
// Lets the tables write Field{"code", &Language::Code}: R and F are both deduced from the member
// pointer.
template <class R, class F>
Field(const char*, F R::*) -> Field<R, F>;

// Each record's name (for error texts) and its fields in declaration order,
// which is also the order they are written in.
template <class R>
struct Schema;

// The primary Schema is declared but not defined, so a type without a specialisation makes this
// false instead of failing to compile. The reader's open overloads rely on that to tell records
// from plain values.
template <class T>
concept Record = requires { Schema<T>::name; };

template <>
struct Schema<Language> {
  static constexpr const char* name = "Language";
  static constexpr auto fields = std::make_tuple(Field{"code", &Language::Code}, Field{"name", &Language::Name},
                                                 Field{"main", &Language::Main});
};
template <>
struct Schema<Project> {
  static constexpr const char* name = "Project";
  static constexpr auto fields = std::make_tuple(Field{"id", &Project::Id}, Field{"name", &Project::Name},
                                                 Field{"languages", &Project::Languages});
};
template <>
struct Schema<Platform> {
  static constexpr const char* name = "Platform";
  static constexpr auto fields = std::make_tuple(
      Field{"code", &Platform::Code}, Field{"name", &Platform::Name}, Field{"default_path", &Platform::DefaultPath},
      Field{"has_lang_dir", &Platform::HasLangDir}, Field{"lang_dir_prefix", &Platform::LangDirPrefix},
      Field{"lang_dir_suffix", &Platform::LangDirSuffix}, Field{"lang_dir_separator", &Platform::LangDirSeparator},
      Field{"lang_code_as_prefix", &Platform::LangCodeAsPrefix});
};
// A bool sent for base64 is refused as "json: cannot read bool into field CodecFile.base64 of type
// string".
template <>
struct Schema<CodecFile> {
  static constexpr const char* name = "CodecFile";
  static constexpr auto fields =
      std::make_tuple(Field{"filename", &CodecFile::Filename}, Field{"contentType", &CodecFile::ContentType},
                      Field{"size", &CodecFile::Size}, Field{"base64", &CodecFile::Base64});
};
template <>
struct Schema<Version> {
  static constexpr const char* name = "Version";
  static constexpr auto fields =
      std::make_tuple(Field{"major", &Version::Major}, Field{"minor", &Version::Minor},
                      Field{"patch", &Version::Patch}, Field{"latest", &Version::Latest},
                      Field{"mandatory", &Version::Mandatory});
};
// A key that matches none of these is skipped with its whole value and raises no error; a field
// whose key is absent keeps its initial value.
template <>
struct Schema<Conf> {
  static constexpr const char* name = "Conf";
  static constexpr auto fields = std::make_tuple(
      Field{"api_key", &Conf::ApiKey}, Field{"project_id", &Conf::ProjectId},
      Field{"languages", &Conf::Languages}, Field{"translations_path", &Conf::TranslationsPath},
      Field{"platform", &Conf::Platform}, Field{"platform_metadata", &Conf::PlatformMetadata});
};

}  // namespace vexlat::domain
