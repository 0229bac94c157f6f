// Every variant of the clouds shader, assembled as the device would compile it, passes the
// reference GLSL front end (glslangValidator) as well: the driver on the build machines is
// lenient, phones' drivers are not. Skipped where the validator is not installed.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "effects/volumetric_clouds/VolumetricCloudsQorv.h"
#include "engine/render/GpuDevice.h"
#include "engine/render/Shader.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using engine::render::Shader;

const char* validator() {
  for (const char* p : {"/usr/bin/glslangValidator", "/usr/local/bin/glslangValidator"})
    if (::access(p, X_OK) == 0) return p;
  return nullptr;
}

// Runs the validator once over all the files (no shell: the arguments go to the program as they
// are); its messages name each failing file.
int validate(const char* tool, const std::vector<fs::path>& files, const fs::path& log) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<std::string> args{tool};
  for (const fs::path& f : files) args.push_back(f.string());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, tool, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string read(const fs::path& p) {
  std::ifstream f(p);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

TEST(CloudsShaderValidation, EveryVariantPassesTheReferenceCompiler) {
  const char* tool = validator();
  if (!tool) GTEST_SKIP() << "glslangValidator is not installed";
  const std::shared_ptr<Shader> shader = Shader::find(effects::VolumetricCloudsQorv::shaderName);
  ASSERT_NE(shader, nullptr);
  const fs::path dir = fs::temp_directory_path() / ("clouds_glsl_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  int checked = 0;
  std::vector<fs::path> files;
  for (int pass = 0; pass < shader->pass_count(); ++pass) {
    std::vector<std::vector<std::string>> combos{{}};
    for (const auto* set : shader->keyword_sets(pass)) {
      std::vector<std::vector<std::string>> next;
      for (const auto& partial : combos)
        for (const std::string& entry : set->entries) {
          auto k = partial;
          if (entry != "_") k.push_back(entry);
          next.push_back(std::move(k));
        }
      combos = std::move(next);
    }
    for (const auto& requested : combos) {
      const auto keywords = shader->select_keywords(pass, [&](std::string_view k) {
        for (const auto& r : requested)
          if (r == k) return true;
        return false;
      });
      engine::render::ProgramSources src;
      std::string error;
      ASSERT_TRUE(shader->assemble(pass, keywords, &src, &error)) << error;
      for (const auto& [stage, text] : {std::pair{"vert", &src.vertex}, std::pair{"frag", &src.fragment}}) {
        // The file name says which pass and keywords it is, for the validator's messages.
        std::string name = "pass" + std::to_string(pass);
        for (const std::string& k : keywords) name += k;
        files.push_back(dir / (name + "." + stage));
        std::ofstream(files.back()) << *text;
        ++checked;
      }
    }
  }
  const fs::path log = dir / "log.txt";
  EXPECT_EQ(validate(tool, files, log), 0) << read(log);
  fs::remove_all(dir);
  EXPECT_GT(checked, 18) << "both stages of all nine passes";
}

}  // namespace
