// "make install" is cmake's install of the build folder; "make uninstall"
// is scripts/uninstall.sh on the manifest that install writes. Both are run
// here into a temporary DESTDIR, as a packager would.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "support/testRun.h"

namespace kc {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// The build folder is the one holding the built program; cmake installs from it and writes the
// manifest there.
const fs::path kBuildDir = fs::path(KC_BINARY).parent_path();

// Every file and folder below root, as paths relative to it ("dir/" for a folder).
std::set<std::string> treeOf(const fs::path& root) {
  // The set sorts the entries and holds neither root itself nor anything outside it; the trailing
  // slash on folders lets a folder left empty after uninstall show up in a comparison.
  std::set<std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string path = fs::relative(entry.path(), root).string();
    tree.insert(entry.is_directory() ? path + "/" : path);
  }
  return tree;
}

int run(const std::string& command, const TempDir& io) {
  // Both output streams go to the file out in io, replaced on each call, so a test reads only the
  // last command's output; a shell ended by a signal gives -1.
  const int status = std::system((command + " >'" + io.file("out") + "' 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string uninstall(const std::string& manifest, const std::string& prefix,
                      const std::string& destdir) {
  // The script takes the manifest, the prefix and the destination root as its three arguments, in
  // that order.
  return "sh '" + std::string(KC_SOURCE_DIR) + "/scripts/uninstall.sh' '" + manifest + "' '" +
         prefix + "' '" + destdir + "'";
}

TEST(Install, InstallsEveryFileAndUninstallRemovesExactlyThose) {
  TempDir dest, io;
  // A file of someone else's in a shared folder must survive the uninstall.
  fs::create_directories(dest.path() + "/usr/local/bin");
  dest.write("usr/local/bin/other-tool", "");
  // With DESTDIR set, every path under the prefix /usr/local lands below the temporary root rather
  // than in the real system.
  ASSERT_EQ(run("DESTDIR='" + dest.path() + "' cmake --install '" + kBuildDir.string() +
                    "' --prefix /usr/local",
                io),
            0)
      << io.read("out");
  // The whole tree, every intermediate folder included, so a stray file or a missing one fails the
  // comparison.
  const std::set<std::string> installed = {
      "usr/",
      "usr/local/",
      "usr/local/bin/",
      "usr/local/bin/keyclacker",
      "usr/local/bin/other-tool",
      "usr/local/share/",
      "usr/local/share/bash-completion/",
      "usr/local/share/bash-completion/completions/",
      "usr/local/share/bash-completion/completions/keyclacker",
      "usr/local/share/keyclacker/",
      "usr/local/share/keyclacker/sample-options.txt",
      "usr/local/share/keyclacker/sample-prosigns.txt",
      "usr/local/share/man/",
      "usr/local/share/man/man1/",
      "usr/local/share/man/man1/keyclacker.1",
  };
  EXPECT_EQ(treeOf(dest.path()), installed);
  EXPECT_NE(
      fs::status(dest.path() + "/usr/local/bin/keyclacker").permissions() & fs::perms::owner_exec,
      fs::perms::none);

  // The manifest lists paths under the prefix alone; the destination root reaches the script as a
  // separate argument and is put in front of each path.
  const std::string manifest = (kBuildDir / "install_manifest.txt").string();
  const std::string d = dest.path();
  ASSERT_EQ(run(uninstall(manifest, "/usr/local", d), io), 0);
  // Files go first and the share/keyclacker folder after the two samples inside it, so it is empty
  // when it is removed.
  EXPECT_EQ(io.read("out"), "-- Removed: " + d +
                                "/usr/local/bin/keyclacker\n"
                                "-- Removed: " +
                                d +
                                "/usr/local/share/keyclacker/sample-prosigns.txt\n"
                                "-- Removed: " +
                                d +
                                "/usr/local/share/keyclacker/sample-options.txt\n"
                                "-- Removed: " +
                                d +
                                "/usr/local/share/keyclacker\n"
                                "-- Removed: " +
                                d +
                                "/usr/local/share/man/man1/keyclacker.1\n"
                                "-- Removed: " +
                                d + "/usr/local/share/bash-completion/completions/keyclacker\n");
  // Only the program's own folder goes: the shared folders stay, even where left empty, and
  // other-tool with them.
  EXPECT_EQ(treeOf(dest.path()), (std::set<std::string>{
                                     "usr/",
                                     "usr/local/",
                                     "usr/local/bin/",
                                     "usr/local/bin/other-tool",
                                     "usr/local/share/",
                                     "usr/local/share/bash-completion/",
                                     "usr/local/share/bash-completion/completions/",
                                     "usr/local/share/man/",
                                     "usr/local/share/man/man1/",
                                 }));
}

TEST(Install, UninstallRefusesBeforeRemovingAnything) {
  TempDir dest, io;
  // The man page listed here is never created, which the last run below reports as not there.
  dest.write("manifest", "/usr/local/bin/keyclacker\n/usr/local/share/man/man1/keyclacker.1");
  fs::create_directories(dest.path() + "/usr/local/bin");
  dest.write("usr/local/bin/keyclacker", "");
  // Every recorded path lies under /usr/local, not /opt/kc, so the script exits 1 before touching
  // anything, as the file still present shows.
  EXPECT_EQ(run(uninstall(dest.file("manifest"), "/opt/kc", dest.path()), io), 1);
  EXPECT_EQ(io.read("out"), dest.file("manifest") +
                                " records an install outside PREFIX=/opt/kc: "
                                "/usr/local/bin/keyclacker\n"
                                "Run make uninstall with the PREFIX you installed with.\n");
  EXPECT_TRUE(dest.exists("usr/local/bin/keyclacker"));

  // A manifest that does not exist is refused with exit 1 as well.
  EXPECT_EQ(run(uninstall(dest.file("missing"), "/usr/local", dest.path()), io), 1);
  EXPECT_EQ(io.read("out"), "Nothing to uninstall: " + dest.file("missing") +
                                " is missing (make install writes it).\n");

  // A file already gone is reported, and the rest is still removed; the
  // manifest's last line has no line feed, as cmake writes it.
  EXPECT_EQ(run(uninstall(dest.file("manifest"), "/usr/local/", dest.path()), io), 0);
  // The prefix given with a trailing slash still matches the recorded paths.
  EXPECT_EQ(io.read("out"), "-- Removed: " + dest.path() + "/usr/local/bin/keyclacker\n" +
                                "-- Not there: " + dest.path() +
                                "/usr/local/share/man/man1/keyclacker.1\n");
  EXPECT_FALSE(dest.exists("usr/local/bin/keyclacker"));
}

}  // namespace
}  // namespace kc
