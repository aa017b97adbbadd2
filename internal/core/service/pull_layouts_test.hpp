#pragma once

#include "internal/core/domain/records.hpp"

// The platform layouts of the pull's unit tests, one table for the guard's and
// the path's: the shapes of the sandbox's catalogue, with the fields a
// layout ignores filled in, so that a field read where it should not be shows.
namespace vexlat::service::testlayouts {

// values/ for the main language, values-fr/ for the others.
inline domain::Platform Android() {
  domain::Platform p;
  p.HasLangDir = true;
  p.LangDirPrefix = "values";
  p.LangDirSeparator = "-";
  return p;
}

// fr.lproj/ for every language; the prefix has no effect.
inline domain::Platform Ios() {
  domain::Platform p;
  p.HasLangDir = true;
  p.LangCodeAsPrefix = true;
  p.LangDirPrefix = "ignored";
  p.LangDirSeparator = ".";
  p.LangDirSuffix = "lproj";
  return p;
}

// fr/LC_MESSAGES/ for every language: a separator that is a folder.
inline domain::Platform Gettext() {
  domain::Platform p;
  p.HasLangDir = true;
  p.LangCodeAsPrefix = true;
  p.LangDirSeparator = "/";
  p.LangDirSuffix = "LC_MESSAGES";
  return p;
}

// fr/ for every language: a folder named by the code alone (i18next,
// Laravel, Chrome extensions).
inline domain::Platform CodeFolder() {
  domain::Platform p;
  p.HasLangDir = true;
  p.LangCodeAsPrefix = true;
  p.LangDirPrefix = "ignored";
  return p;
}

// Every file in the translations folder; the other fields have no effect.
inline domain::Platform Flat() {
  domain::Platform p;
  p.LangDirPrefix = "ignored";
  p.LangDirSeparator = "-";
  p.LangDirSuffix = "ignored";
  return p;
}

}  // namespace vexlat::service::testlayouts
