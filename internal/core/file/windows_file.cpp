/*
 * Builds the paths, error texts and owner-only security that the Windows file code shares, and
 * marks open files for removal. The security is assembled once, in the constructor, from the
 * process token's user; a failure at any step leaves `ready_` false, so Get() returns null.
 */
#include "internal/core/file/windows_file.hpp"

#include "internal/core/domain/quoted.hpp"

namespace vexlat::file {

std::string InFolder(const std::string& folder, std::string_view name) {
  std::string path = folder;
  // An empty folder adds no separator, so the name stays relative instead of becoming "/name".
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path.push_back('/');
  return path.append(name);
}

std::unexpected<Error> WinError(std::string_view op, std::string_view path, DWORD error) {
  return Fail(sys::WinErrorText(op, domain::EscapedLineBreaks(path), error));
}

OwnerOnlySecurity::OwnerOnlySecurity() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
  const Handle closer(token);
  DWORD size = 0;
  // This call only asks for the size; its failure is expected, so `size` is tested instead.
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  if (size == 0) return;
  user_.resize(size);
  if (!GetTokenInformation(token, TokenUser, user_.data(), size, &size)) return;
  PSID sid = reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
  // ACCESS_ALLOWED_ACE already counts the SID's first DWORD, so this is four bytes more than
  // needed: a 28-byte SID gives 8 + 12 + 28 = 48.
  const DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid);
  // ACLs are read as DWORDs: the buffer is rounded up to whole ones.
  acl_.resize((aclSize + 3) & ~DWORD{3});
  auto* acl = reinterpret_cast<ACL*>(acl_.data());
  ready_ = InitializeAcl(acl, static_cast<DWORD>(acl_.size()), ACL_REVISION) &&
           AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sid) &&
           InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) &&
           SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) &&
           SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
  attributes_.nLength = sizeof attributes_;
  // The attributes point to `descriptor_`, which points into `acl_`, so this object must stay in
  // place while they are used.
  attributes_.lpSecurityDescriptor = &descriptor_;
  attributes_.bInheritHandle = FALSE;
}

// The mark stays with the file through a rename, which is why RenameTo checks for quitting first.
bool RemoveWhenClosed(HANDLE file) noexcept {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

}  // namespace vexlat::file
