#pragma once

// Reading back what Windows keeps of a file's access list, for the tests of
// the owner-only files. Windows only.
#include <windows.h>
#include <aclapi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

namespace vexlat::file {

// What the access list of a file says, read back by its name.
struct AccessList {
  bool read = false;
  bool isProtected = false;
  std::vector<PSID> allowed;  // the SIDs of the entries that allow, in order
  std::vector<DWORD> masks;   // and what each allows
  std::size_t entries = 0;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ~AccessList() { LocalFree(descriptor); }
};

inline std::unique_ptr<AccessList> accessListOf(const std::filesystem::path& path) {
  auto list = std::make_unique<AccessList>();
  PACL dacl = nullptr;
  if (GetNamedSecurityInfoW(path.wstring().c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                            &dacl, nullptr, &list->descriptor) != ERROR_SUCCESS) {
    return list;
  }
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  list->read = dacl != nullptr && GetSecurityDescriptorControl(list->descriptor, &control, &revision);
  list->isProtected = (control & SE_DACL_PROTECTED) != 0;
  if (!list->read) return list;
  list->entries = dacl->AceCount;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace)) continue;
    auto* header = static_cast<ACE_HEADER*>(ace);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    list->allowed.push_back(&allowed->SidStart);
    list->masks.push_back(allowed->Mask);
  }
  return list;
}

// The SID of the user this process runs as.
inline std::vector<unsigned char> currentUser() {
  HANDLE token = nullptr;
  EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> user(size);
  EXPECT_TRUE(GetTokenInformation(token, TokenUser, user.data(), size, &size));
  CloseHandle(token);
  return user;
}

inline bool underWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Checks that only the current user may open `path`: an entry allowing the
// user everything, none for everybody or every user, and on Windows itself a
// protected list of that one entry. Wine keeps no access list: it turns the
// list into Unix mode bits and reads one back from them (with an entry for all
// when others may read), so only the absence of others is seen there.
inline void ExpectOwnerOnly(const std::filesystem::path& path) {
  const auto user = currentUser();
  PSID sid = reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid;
  const auto list = accessListOf(path);
  ASSERT_TRUE(list->read) << path;
  const auto mine = std::find_if(list->allowed.begin(), list->allowed.end(), [&](PSID s) { return EqualSid(s, sid); });
  ASSERT_NE(mine, list->allowed.end()) << path << ": the user may open it";
  EXPECT_EQ(list->masks[mine - list->allowed.begin()] & FILE_ALL_ACCESS, static_cast<DWORD>(FILE_ALL_ACCESS)) << path;
  for (PSID other : list->allowed) {
    for (WELL_KNOWN_SID_TYPE type : {WinWorldSid, WinBuiltinUsersSid, WinAuthenticatedUserSid}) {
      EXPECT_FALSE(IsWellKnownSid(other, type)) << path << ": others may read the key (" << type << ")";
    }
  }
  if (!underWine()) {
    EXPECT_TRUE(list->isProtected) << path << ": nothing inherited from the folder";
    EXPECT_EQ(list->entries, 1u) << path;
  }
}

}  // namespace vexlat::file
