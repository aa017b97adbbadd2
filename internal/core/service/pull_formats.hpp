#pragma once

#include <string_view>

// What a pull may write, in one place: the guard (pull_guard.cpp) reads these
// tables and the manual page's FORMATS section lists them (a test holds the two
// together). Names are folded (full Unicode case folding, lower case here);
// "*" in a pattern stands for any run of characters.
namespace vexlat::service::formats {

struct Row {
  std::string_view name;
  std::string_view why;
};

// The only files a pull writes: translation formats, by the last element's
// extension. A closed table: an extension not here is refused.
inline constexpr Row kTranslationExtensions[] = {
    {"json", "i18next, ICU, Chrome extensions and most JavaScript libraries"},
    {"json5", "JSON with comments, as some i18n libraries read it"},
    {"xml", "Android string resources"},
    {"strings", "Apple strings tables"},
    {"stringsdict", "Apple plural rules"},
    {"xcstrings", "Xcode string catalogues"},
    {"po", "gettext catalogues"},
    {"pot", "gettext templates"},
    {"mo", "compiled gettext catalogues"},
    {"arb", "Flutter application resource bundles"},
    {"ftl", "Fluent"},
    {"yml", "Rails and Symfony translations"},
    {"yaml", "Rails and Symfony translations"},
    {"properties", "Java resource bundles"},
    {"resx", ".NET resources"},
    {"resw", "Windows app resources"},
    {"xlf", "XLIFF"},
    {"xliff", "XLIFF"},
    {"xmb", "XML message bundles"},
    {"xtb", "XML translation bundles"},
    {"qm", "compiled Qt translations"},
    {"csv", "spreadsheet tables"},
    {"tsv", "spreadsheet tables"},
    {"ini", "PHP and game engines' language files"},
    {"toml", "TOML translations (Hugo and others)"},
    {"txt", "plain text tables"},
    {"lang", "language files of games and Java apps"},
    {"plist", "Apple property lists"},
    {"js", "JavaScript modules of translations (code by its nature)"},
    {"mjs", "JavaScript modules of translations (code by its nature)"},
    {"cjs", "JavaScript modules of translations (code by its nature)"},
    {"ts", "TypeScript modules of translations (code by its nature)"},
    {"php", "PHP arrays of translations, as Laravel reads them (code by its nature)"},
    {"rb", "Ruby translations, as Rails reads them (code by its nature)"},
};

// The translation formats above that are code: a runner loads some of their
// names by itself, so those names are refused too (kCodeNames).
inline constexpr std::string_view kCodeExtensions[] = {"js", "mjs", "cjs", "ts", "php", "rb"};

// Names of a file in a code format that a test runner or a tool loads by itself.
inline constexpr Row kCodeNames[] = {
    {"*.test.*", "Jest, Vitest and Node's test runner run them"},
    {"*.spec.*", "Jasmine, Karma, Mocha and RSpec run them"},
    {"*_test.*", "test runners pick them up by name"},
    {"test_*", "test runners pick them up by name"},
    {"*.config.*", "bundlers, test runners and frameworks load them (webpack, Vite, Jest, Next.js ...)"},
};

// Folders that are code whatever their files' extensions.
inline constexpr Row kCodeFolders[] = {
    {"node_modules", "Node.js loads packages from it"},
    {"vendor", "Composer, Bundler and Go load packages from it"},
    {"__pycache__", "Python loads bytecode from it"},
};

// Files (or folders) that a build tool, package manager, test runner, shell,
// CI or editor runs or obeys, in a folder or under any name of the path.
inline constexpr Row kToolFiles[] = {
    {"makefile", "make"},
    {"gnumakefile", "GNU make"},
    {"cmakelists.txt", "CMake"},
    {"package.json", "npm, its scripts and Node's module resolution"},
    {"package-lock.json", "npm installs what it lists"},
    {"tsconfig.json", "tsc and every bundler"},
    {"tsconfig.*.json", "tsc, through references and extends"},
    {"jsconfig.json", "editors and bundlers"},
    {"deno.json", "Deno's tasks and imports"},
    {"bower.json", "Bower"},
    {"lerna.json", "Lerna"},
    {"nx.json", "Nx"},
    {"project.json", "Nx targets"},
    {"turbo.json", "Turborepo"},
    {"angular.json", "the Angular CLI's builders"},
    {"vercel.json", "Vercel's build command"},
    {"firebase.json", "Firebase's deploy hooks"},
    {"nodemon.json", "nodemon's commands"},
    {"babel.config.json", "Babel's plugins"},
    {"launchsettings.json", "dotnet run"},
    {"global.json", "the .NET SDK it selects"},
    {"composer.json", "Composer and its scripts"},
    {"gulpfile.*", "gulp"},
    {"gruntfile.*", "Grunt"},
    {"jakefile.*", "Jake"},
    {"karma.conf.*", "Karma"},
    {"wp-config.php", "WordPress loads it"},
    {"functions.php", "WordPress themes load it"},
    {"build.gradle", "Gradle"},
    {"build.gradle.kts", "Gradle"},
    {"settings.gradle", "Gradle"},
    {"settings.gradle.kts", "Gradle"},
    {"gradle.properties", "Gradle, its JVM arguments included"},
    {"gradle-wrapper.properties", "the Gradle wrapper downloads and runs what it names"},
    {"maven-wrapper.properties", "the Maven wrapper downloads and runs what it names"},
    {"gradlew", "the Gradle wrapper"},
    {"gradlew.bat", "the Gradle wrapper"},
    {"local.properties", "Android's SDK path"},
    {"androidmanifest.xml", "the Android app itself"},
    {"pom.xml", "Maven"},
    {"build.xml", "Ant"},
    {"ivy.xml", "Ivy"},
    {"web.xml", "Java servlet containers"},
    {"phpunit.xml", "PHPUnit's bootstrap"},
    {"podfile", "CocoaPods"},
    {"gemfile", "Bundler"},
    {"rakefile", "Rake"},
    {"cargo.toml", "Cargo"},
    {"build.rs", "Cargo's build script"},
    {"rust-toolchain.toml", "rustup installs and runs what it names"},
    {"makefile.toml", "cargo-make"},
    {"cross.toml", "cross"},
    {"setup.py", "Python packaging"},
    {"setup.cfg", "Python packaging"},
    {"pyproject.toml", "Python packaging and its build back end"},
    {"requirements*.txt", "pip installs what it lists"},
    {"constraints.txt", "pip"},
    {"conanfile.txt", "Conan"},
    {"uv.toml", "uv's package indexes"},
    {"poetry.toml", "Poetry"},
    {"hatch.toml", "Hatch's scripts"},
    {"pytest.ini", "pytest and its plugins"},
    {"tox.ini", "tox's commands"},
    {"mypy.ini", "mypy's plugins"},
    {"php.ini", "PHP (auto_prepend_file)"},
    {"desktop.ini", "Windows Explorer"},
    {"environment.yml", "conda installs what it lists"},
    {"meta.yaml", "conda-build's scripts"},
    {"go.mod", "Go"},
    {"dockerfile", "Docker"},
    {"docker-compose.*", "Docker Compose"},
    {"compose.*", "Docker Compose"},
    {"jenkinsfile", "Jenkins"},
    {"justfile", "just"},
    {"taskfile.*", "Task"},
    {"action.yml", "GitHub Actions"},
    {"action.yaml", "GitHub Actions"},
    {"azure-pipelines.yml", "Azure Pipelines"},
    {"bitbucket-pipelines.yml", "Bitbucket Pipelines"},
    {"appveyor.yml", "AppVeyor"},
    {"cloudbuild.yaml", "Google Cloud Build"},
    {"buildspec.yml", "AWS CodeBuild"},
    {"appspec.yml", "AWS CodeDeploy's hooks"},
    {"codemagic.yaml", "Codemagic"},
    {"bitrise.yml", "Bitrise"},
    {"lefthook.yml", "lefthook's git hooks"},
    {"serverless.yml", "the Serverless framework"},
    {"netlify.toml", "Netlify's build command"},
    {"wrangler.toml", "Wrangler's build command"},
    {"fly.toml", "Fly.io's deploy"},
    {"mkdocs.yml", "MkDocs and its plugins"},
    {"pubspec.yaml", "Dart's pub"},
    {"build.yaml", "Dart's build_runner"},
    {"melos.yaml", "Melos's scripts"},
    {"pnpm-workspace.yaml", "pnpm"},
    {"info.plist", "the Apple app itself"},
};

}  // namespace vexlat::service::formats
