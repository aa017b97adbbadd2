#pragma once

#include <string_view>

// What a pull may write, in one place: the guard (pull_guard.cpp) reads these
// tables and the manual page's FORMATS section lists them (a test holds the two
// together). Names are folded (full Unicode case folding, lower case here);
// "*" in a pattern stands for any run of characters. Each row says which tool
// reads the name, and why that matters.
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

// The translation formats above that are code: a test runner, a framework or
// a tool loads some of their names and folders by itself, so those are refused
// too (kTestWords, kCodeNames, kCodeFolderRuns), and a file in them must name
// its language.
inline constexpr std::string_view kCodeExtensions[] = {"js", "mjs", "cjs", "ts", "php", "rb"};

// Words that make a file in a code format a test, a story or a benchmark that
// a runner collects by name, from their documented defaults: the name's stem
// (the name without its extension), split into words at "-", "_", "." and
// where a lower-case letter meets an upper-case one, ends in one of them
// ("fr-test.js", "x.stories.js", "xSpec.js"), begins with one marked `first`
// ("test-fr.js"), or is one. A word that is also a language code is that
// language where it is the language's code ("cy.js" for Welsh).
struct TestWord {
  std::string_view word;
  bool first;     // runners also collect names that begin with it
  bool language;  // also a language code
  std::string_view why;
};
inline constexpr TestWord kTestWords[] = {
    {"test", true, false,
     "Node's test runner (test.js, test-*, *-test, *.test.*, *_test.*), AVA (test-*), minitest (test_*, *_test), "
     "Jest, Vitest, Bun, Deno and Playwright (*.test.*)"},
    {"tests", false, false, "PHPUnit and Pest (*Tests.php), Mocha's and AVA's folders of that name"},
    {"spec", false, false, "Jasmine (*Spec.js, *.spec.js), RSpec (*_spec.rb), Jest, Vitest, Bun and Playwright"},
    {"specs", false, false, "Jasmine and Mocha setups that collect *.specs.js"},
    {"stories", false, false, "Storybook (*.stories.js)"},
    {"story", false, false, "Storybook (*.story.js)"},
    {"bench", false, false, "Vitest's benchmarks (*.bench.ts) and Deno's (*_bench.ts)"},
    {"benchmark", false, false, "Vitest's benchmarks (*.benchmark.ts)"},
    {"cy", false, true, "Cypress (*.cy.js); also Welsh"},
    {"e2e", false, false, "Playwright, Protractor and Jest end-to-end setups (*.e2e.js, *-e2e.js)"},
};

// Folders whose code a framework or runner loads wholesale, as a run of
// folder names wherever it stands in the path (the translations path
// included): a file in a code format below one is refused.
inline constexpr Row kCodeFolderRuns[] = {
    // Test runners' folders.
    {"test", "Node's test runner, Mocha, AVA and minitest run every file below it"},
    {"tests", "AVA, PHPUnit and Pest run the files below it"},
    {"spec", "Jasmine and RSpec run the files below it"},
    {"specs", "test runners set up to collect it"},
    {"__tests__", "Jest runs every file below it"},
    {"__mocks__", "Jest loads its modules in place of the real ones"},
    {"cypress", "Cypress runs its tests and support files"},
    {"e2e", "Playwright and Cypress run its tests"},
    // Frameworks.
    {"config/initializers", "Rails runs every file at boot"},
    {"config", "Laravel loads every PHP file below it at boot"},
    {"routes", "Laravel loads its route files at boot"},
    {"bootstrap", "Laravel runs its files at boot"},
    {"database/migrations", "Laravel's migrations run"},
    {"database/seeders", "Laravel's seeders run"},
    {"lib/tasks", "Rake loads every task file"},
    {"app/models", "Rails loads its models"},
    {"db/migrate", "Rails's migrations run"},
    {"wp-content/mu-plugins", "WordPress runs every must-use plugin"},
    {"pages", "Next.js, Nuxt and Astro serve every file as a page or an API route"},
    {"app/routes", "Remix serves every file as a route"},
    {"src/routes", "SvelteKit serves its route files"},
    {"plugins", "Nuxt runs every plugin at start"},
    {"modules", "Nuxt runs every local module at build"},
    {"server", "Nuxt serves every file as an API route or middleware"},
    {"middleware", "Nuxt runs every route middleware"},
    {"features/step_definitions", "Cucumber loads every step definition"},
    {"features/support", "Cucumber loads every support file"},
};

// Names of a file in a code format that a tool or framework loads by itself:
// anywhere, or (with `under`) anywhere below a folder of that name.
struct CodeName {
  std::string_view name;
  std::string_view under;
  std::string_view why;
};
inline constexpr CodeName kCodeNames[] = {
    {"*.config.*", "", "bundlers, test runners and frameworks load them (webpack, Vite, Jest, Next.js ...)"},
    {"middleware.*", "", "Next.js runs it on every request"},
    {"instrumentation.*", "", "Next.js runs it at start"},
    {"instrumentation-client.*", "", "Next.js runs it in every page"},
    {"setupproxy.*", "", "Create React App's development server loads src/setupProxy.js"},
    {"setuptests.*", "", "Create React App's tests load src/setupTests.js"},
    {"+*", "", "SvelteKit loads +page, +layout and +server files"},
    {"hooks.*", "", "SvelteKit runs its hooks (hooks.server.js, hooks.client.js)"},
    {"service-worker.*", "", "SvelteKit registers it"},
    {"gatsby-*", "", "Gatsby runs gatsby-config, gatsby-node, gatsby-browser and gatsby-ssr"},
    {"seeds.*", "db", "Rails runs db/seeds.rb"},
    {"route.*", "app", "Next.js serves route handlers below app/"},
    {"page.*", "app", "Next.js renders pages below app/ on the server"},
    {"layout.*", "app", "Next.js renders layouts below app/ on the server"},
    {"template.*", "app", "Next.js renders templates below app/ on the server"},
    {"default.*", "app", "Next.js renders parallel routes' defaults below app/"},
    {"loading.*", "app", "Next.js renders loading states below app/"},
    {"error.*", "app", "Next.js renders error boundaries below app/"},
    {"global-error.*", "app", "Next.js renders it below app/"},
    {"not-found.*", "app", "Next.js renders it below app/"},
    {"sitemap.*", "app", "Next.js runs it to make the sitemap"},
    {"robots.*", "app", "Next.js runs it to make robots.txt"},
    {"manifest.*", "app", "Next.js runs it to make the web manifest"},
    {"root.*", "app", "Remix renders app/root on the server"},
    {"entry.*", "app", "Remix runs app/entry.server and app/entry.client"},
};

// Folders that are code whatever their files' extensions.
inline constexpr Row kCodeFolders[] = {
    {"node_modules", "Node.js loads packages from it"},
    {"vendor", "Composer, Bundler and Go load packages from it"},
    {"__pycache__", "Python loads bytecode from it"},
};

// Where a name of kToolFiles is refused: a set of these.
enum Scope : unsigned {
  kAnywhere = 1,       // as any name of the path that holds a byte of the service's
  kWorkingFolder = 2,  // directly in the working folder, the project's root
  kConfigRoot = 4,     // directly in a folder named config
  kClasspathRoot = 8,  // directly in src/main/resources or src/test/resources
};

struct ToolFile {
  std::string_view name;
  unsigned scope;
  std::string_view why;
};

// Files (or folders) that a build tool, package manager, test runner, hook
// manager, shell, CI or cloud service, framework or editor runs or obeys, by
// name, where its scope says. A tool that reads several spellings has each
// (its .yml, .yaml, .json, .json5 and .toml twins by "*" where the name is its own).
inline constexpr ToolFile kToolFiles[] = {
    // Build tools and package managers.
    {"makefile", kAnywhere, "make"},
    {"gnumakefile", kAnywhere, "GNU make"},
    {"cmakelists.txt", kAnywhere, "CMake"},
    {"cmakepresets.json", kAnywhere, "CMake's presets (toolchain files)"},
    {"cmakeuserpresets.json", kAnywhere, "CMake's presets (toolchain files)"},
    {"vcpkg*.json", kAnywhere, "vcpkg installs what it lists"},
    {"conanfile.txt", kAnywhere, "Conan"},
    {"package.json", kAnywhere, "npm, its scripts and Node's module resolution"},
    {"package.json5", kAnywhere, "pnpm's manifest and its scripts"},
    {"package.yaml", kAnywhere, "pnpm's manifest and its scripts"},
    {"package-lock.json", kAnywhere, "npm installs what it lists"},
    {"npm-shrinkwrap.json", kAnywhere, "npm installs what it lists"},
    {"pnpm-lock.yaml", kAnywhere, "pnpm installs what it lists"},
    {"pnpm-workspace.yaml", kAnywhere, "pnpm"},
    {"tsconfig*.json", kAnywhere, "tsc and every bundler, through references and extends"},
    {"jsconfig*.json", kAnywhere, "editors and bundlers"},
    {"deno.json", kAnywhere, "Deno's tasks and imports"},
    {"bunfig.*", kAnywhere, "Bun's preload scripts"},
    {"bower.json", kAnywhere, "Bower"},
    {"lerna.json", kAnywhere, "Lerna"},
    {"nx.json", kAnywhere, "Nx"},
    {"project.json", kWorkingFolder, "Nx targets"},
    {"workspace.json", kAnywhere, "Nx and the Angular CLI"},
    {"rush.json", kAnywhere, "Rush's commands"},
    {"turbo.json", kAnywhere, "Turborepo"},
    {"moon.*", kAnywhere, "moon's tasks"},
    {"angular.json", kAnywhere, "the Angular CLI's builders"},
    {"nodemon.json", kAnywhere, "nodemon's commands"},
    {"babel.config.json", kAnywhere, "Babel's plugins"},
    {"jest.config.*", kAnywhere, "Jest (jest.config.json too)"},
    {"vitest.workspace.*", kAnywhere, "Vitest's projects"},
    {"jasmine.json", kAnywhere, "Jasmine's helpers"},
    {"cypress.json", kAnywhere, "Cypress's plugins file"},
    {"testem.*", kAnywhere, "Testem's launchers"},
    {"nightwatch.*", kAnywhere, "Nightwatch"},
    {"wdio.conf.*", kAnywhere, "WebdriverIO"},
    {"protractor.conf.*", kAnywhere, "Protractor"},
    {"karma.conf.*", kAnywhere, "Karma"},
    {"gulpfile.*", kAnywhere, "gulp"},
    {"gruntfile.*", kAnywhere, "Grunt"},
    {"jakefile.*", kAnywhere, "Jake"},
    {"tauri.conf.*", kAnywhere, "Tauri's build commands"},
    {"tauri.toml", kAnywhere, "Tauri's build commands"},
    {"electron-builder.*", kAnywhere, "electron-builder's hooks"},
    {"composer.json", kAnywhere, "Composer and its scripts"},
    {"captainhook.json", kAnywhere, "CaptainHook's git hooks"},
    {"grumphp.*", kAnywhere, "GrumPHP's git hooks"},
    {"phpunit.*", kAnywhere, "PHPUnit's and Pest's bootstrap (phpunit.xml, phpunit.dist.xml)"},
    {"phpspec.*", kAnywhere, "phpspec"},
    {"behat.*", kAnywhere, "Behat"},
    {"codeception.*", kAnywhere, "Codeception"},
    {"psalm.xml", kAnywhere, "Psalm's plugins"},
    {"wp-config.php", kAnywhere, "WordPress loads it"},
    {"functions.php", kAnywhere, "WordPress themes load it"},
    {"build.gradle", kAnywhere, "Gradle"},
    {"build.gradle.kts", kAnywhere, "Gradle"},
    {"settings.gradle", kAnywhere, "Gradle"},
    {"settings.gradle.kts", kAnywhere, "Gradle"},
    {"gradle.properties", kAnywhere, "Gradle, its JVM arguments included"},
    {"gradle-wrapper.properties", kAnywhere, "the Gradle wrapper downloads and runs what it names"},
    {"libs.versions.toml", kAnywhere, "Gradle's version catalogue"},
    {"maven-wrapper.properties", kAnywhere, "the Maven wrapper downloads and runs what it names"},
    {"gradlew", kAnywhere, "the Gradle wrapper"},
    {"gradlew.bat", kAnywhere, "the Gradle wrapper"},
    {"local.properties", kAnywhere, "Android's SDK path"},
    {"androidmanifest.xml", kAnywhere, "the Android app itself"},
    {"pom.xml", kAnywhere, "Maven"},
    {"build.xml", kAnywhere, "Ant"},
    {"ivy.xml", kAnywhere, "Ivy"},
    {"web.xml", kAnywhere, "Java servlet containers"},
    {"meta-inf", kAnywhere, "Java loads services, persistence units and manifests from it"},
    {"web-inf", kAnywhere, "Java servlet containers load its classes and web.xml"},
    {"podfile", kAnywhere, "CocoaPods"},
    {"gemfile", kAnywhere, "Bundler"},
    {"rakefile", kAnywhere, "Rake"},
    {"cargo.toml", kAnywhere, "Cargo"},
    {"build.rs", kAnywhere, "Cargo's build script"},
    {"rust-toolchain.toml", kAnywhere, "rustup installs and runs what it names"},
    {"makefile.toml", kAnywhere, "cargo-make"},
    {"cross.toml", kAnywhere, "cross"},
    {"trunk.toml", kAnywhere, "Trunk's hooks"},
    {"book.toml", kAnywhere, "mdBook's preprocessors"},
    {"pubspec*.yaml", kAnywhere, "Dart's pub (pubspec_overrides.yaml too)"},
    {"build.yaml", kAnywhere, "Dart's build_runner"},
    {"melos.yaml", kAnywhere, "Melos's scripts"},
    {"go.mod", kAnywhere, "Go"},
    {"info.plist", kAnywhere, "the Apple app itself"},
    {"project.yml", kWorkingFolder, "XcodeGen's build scripts"},
    // .NET.
    {"global.json", kWorkingFolder, "the .NET SDK it selects"},
    {"launchsettings.json", kAnywhere, "dotnet run"},
    {"appsettings*.json", kAnywhere, ".NET's configuration"},
    {"dotnet-tools.json", kAnywhere, "dotnet tool restore installs what it lists"},
    {"host.json", kAnywhere, "Azure Functions"},
    {"local.settings.json", kAnywhere, "Azure Functions' settings"},
    {"function.json", kAnywhere, "Azure Functions' entry points"},
    // Python's packaging, environments and requirements.
    {"setup.py", kAnywhere, "Python packaging"},
    {"setup.cfg", kAnywhere, "Python packaging"},
    {"pyproject.toml", kAnywhere, "Python packaging and its build back end"},
    {"*requirements*.txt", kAnywhere, "pip installs what it lists (requirements-dev.txt, dev-requirements.txt)"},
    {"constraints*.txt", kAnywhere, "pip"},
    {"uv.toml", kAnywhere, "uv's package indexes"},
    {"poetry.toml", kAnywhere, "Poetry"},
    {"hatch.toml", kAnywhere, "Hatch's scripts"},
    {"pixi.toml", kAnywhere, "pixi's tasks"},
    {"pytest.ini", kAnywhere, "pytest and its plugins"},
    {"tox.ini", kAnywhere, "tox's commands"},
    {"mypy.ini", kAnywhere, "mypy's plugins"},
    {"environment.yml", kAnywhere, "conda installs what it lists"},
    {"environment.yaml", kAnywhere, "conda installs what it lists"},
    {"conda-lock.*", kAnywhere, "conda-lock installs what it lists"},
    {"meta.yaml", kAnywhere, "conda-build's scripts"},
    {"runtime.txt", kWorkingFolder, "the Python that Heroku and others install"},
    // Interpreters, shells, environment and hook managers.
    {"php.ini", kAnywhere, "PHP (auto_prepend_file)"},
    {"mise.*", kAnywhere, "mise's tasks, hooks and environment, in every folder it is entered"},
    {"devbox.json", kAnywhere, "Devbox's shell hooks"},
    {"lefthook.*", kAnywhere, "lefthook's git hooks"},
    {"lefthook-local.*", kAnywhere, "lefthook's git hooks"},
    {"simple-git-hooks.*", kAnywhere, "simple-git-hooks' git hooks"},
    {"desktop.ini", kAnywhere, "Windows Explorer"},
    // Containers, CI and cloud services.
    {"dockerfile", kAnywhere, "Docker"},
    {"docker-compose.*", kAnywhere, "Docker Compose"},
    {"compose.*", kAnywhere, "Docker Compose"},
    {"docker-bake.*", kAnywhere, "Docker Bake"},
    {"kustomization.*", kAnywhere, "kustomize's generators"},
    {"skaffold.*", kAnywhere, "Skaffold's hooks"},
    {"helmfile.*", kAnywhere, "helmfile's hooks"},
    {"chart.yaml", kAnywhere, "Helm"},
    {"devfile.*", kAnywhere, "devfile's commands"},
    {"jenkinsfile", kAnywhere, "Jenkins"},
    {"justfile", kAnywhere, "just"},
    {"taskfile.*", kAnywhere, "Task"},
    {"action.yml", kAnywhere, "GitHub Actions"},
    {"action.yaml", kAnywhere, "GitHub Actions"},
    {"azure-pipelines.*", kAnywhere, "Azure Pipelines"},
    {"azure.yaml", kWorkingFolder, "the Azure Developer CLI's hooks"},
    {"bitbucket-pipelines.*", kAnywhere, "Bitbucket Pipelines"},
    {"appveyor.*", kAnywhere, "AppVeyor"},
    {"cloudbuild.*", kAnywhere, "Google Cloud Build"},
    {"app.yaml", kWorkingFolder, "Google App Engine's entry point"},
    {"buildspec.*", kAnywhere, "AWS CodeBuild"},
    {"appspec.*", kAnywhere, "AWS CodeDeploy's hooks"},
    {"amplify.*", kAnywhere, "AWS Amplify's build commands"},
    {"codemagic.*", kAnywhere, "Codemagic"},
    {"bitrise.*", kAnywhere, "Bitrise"},
    {"atlantis.*", kAnywhere, "Atlantis's workflows"},
    {"readthedocs.*", kAnywhere, "Read the Docs' build commands"},
    {"goreleaser.*", kAnywhere, "GoReleaser's hooks"},
    {"renovate.*", kWorkingFolder, "Renovate (renovate.json5 too)"},
    {"serverless.*", kAnywhere, "the Serverless framework"},
    {"netlify.toml", kAnywhere, "Netlify's build command"},
    {"wrangler.*", kAnywhere, "Wrangler's build command"},
    {"fly.toml", kAnywhere, "Fly.io's deploy"},
    {"render.yaml", kAnywhere, "Render's build commands"},
    {"railway.*", kAnywhere, "Railway's build commands"},
    {"nixpacks.toml", kAnywhere, "Nixpacks' build commands"},
    {"vercel.json", kAnywhere, "Vercel's build command"},
    {"now.json", kAnywhere, "Vercel's build command"},
    {"firebase.json", kAnywhere, "Firebase's deploy hooks"},
    {"heroku.yml", kWorkingFolder, "Heroku's build and run commands"},
    {"app.json", kWorkingFolder, "Heroku's deploy scripts and Expo's config plugins"},
    {"manifest.json", kWorkingFolder, "a browser extension's scripts"},
    {"mkdocs.*", kAnywhere, "MkDocs and its plugins"},
    // Frameworks' configuration, by where they read it.
    {"application.*", kWorkingFolder | kConfigRoot | kClasspathRoot, "Spring Boot, Quarkus and Micronaut"},
    {"application-*", kWorkingFolder | kConfigRoot | kClasspathRoot, "Spring Boot's profiles"},
    {"bootstrap.*", kWorkingFolder | kConfigRoot | kClasspathRoot, "Spring Cloud and Micronaut"},
    {"bootstrap-*", kWorkingFolder | kConfigRoot | kClasspathRoot, "Spring Cloud's profiles"},
    {"log4j2*", kClasspathRoot, "Log4j 2 (log4j2.xml, log4j2-test.yaml, log4j2.component.properties)"},
    {"log4j.*", kClasspathRoot, "Log4j 1"},
    {"logback*.xml", kClasspathRoot, "Logback (logback.xml, logback-test.xml, logback-spring.xml)"},
    {"simplelogger.properties", kClasspathRoot, "SLF4J's simple logger"},
    {"commons-logging.properties", kClasspathRoot, "Commons Logging"},
    {"jndi.properties", kClasspathRoot, "JNDI's initial context"},
    {"hibernate.*", kClasspathRoot, "Hibernate (hibernate.properties, hibernate.cfg.xml)"},
    {"ehcache.xml", kClasspathRoot, "Ehcache"},
    {"quartz.properties", kClasspathRoot, "Quartz's jobs"},
    {"database.yml", kConfigRoot, "Rails (evaluated as ERB)"},
    {"storage.yml", kConfigRoot, "Rails (evaluated as ERB)"},
    {"cable.yml", kConfigRoot, "Rails (evaluated as ERB)"},
    {"cache.yml", kConfigRoot, "Rails (evaluated as ERB)"},
    {"queue.yml", kConfigRoot, "Rails' Solid Queue (evaluated as ERB)"},
    {"recurring.yml", kConfigRoot, "Rails' Solid Queue runs its commands"},
    {"sidekiq.yml", kConfigRoot, "Sidekiq (evaluated as ERB)"},
    {"deploy.yml", kConfigRoot, "Kamal's hooks and commands"},
    {"services.yaml", kConfigRoot, "Symfony's services"},
    {"services_*", kConfigRoot, "Symfony's services"},
    {"routes.*", kConfigRoot, "Symfony's routes"},
    {"packages", kConfigRoot, "Symfony loads every file below it"},
};

// The last names of the translation folders that frameworks document: the
// only default paths the wizard offers end in one of them.
inline constexpr Row kTranslationFolders[] = {
    {"locales", "i18next, Rails (config/locales), vue-i18n"},
    {"locale", "Django, gettext"},
    {"i18n", "Angular, ngx-translate, Symfony"},
    {"l10n", "Flutter (lib/l10n)"},
    {"lang", "Laravel"},
    {"languages", "WordPress"},
    {"translations", "Symfony, Qt, Ember"},
    {"messages", "next-intl, Play"},
    {"res", "Android (app/src/main/res)"},
    {"resources", "Java resource bundles (src/main/resources), Apple apps"},
    {"properties", ".NET (Properties/Resources.resx)"},
    {"localization", "Unity, .NET"},
    {"_locales", "Chrome and Firefox extensions"},
    {"po", "gettext"},
};

}  // namespace vexlat::service::formats
