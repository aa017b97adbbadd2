"""The README's CI examples, run as a CI runner would run their shell steps:
`bash` with `set -euo pipefail`, no terminal, no HOME, only PATH and the
secret in the environment, in a checkout whose vexlat.json has an empty key.
The install step is the one left out: the vexlat built here stands on PATH in
place of the package."""

import fnmatch
import re
import subprocess

import pytest
import yaml

from conftest import BINARY, REPO, summary, write_conf
from layouts import expected_files

SHOP = "prj-5f2a91"  # en (main), fr, de, es; the JSON platform writes locales/
MARK = "<!-- ci-example:"


def examples():
    """The YAML blocks of the README's "In CI" section that follow the example marker."""
    readme = (REPO / "README.md").read_text()
    section = readme.split("\n## In CI\n", 1)[1].split("\n## ", 1)[0]
    return [yaml.safe_load(block) for block in re.findall(re.escape(MARK) + r".*?-->\n```yaml\n(.*?)```", section,
                                                           flags=re.S)]


def github_steps(workflow):
    """The install step's command and the shell of the other steps, with each step's environment."""
    (job,) = workflow["jobs"].values()
    install = [step["run"] for step in job["steps"] if step.get("name", "").startswith("Install")]
    steps = [(step["run"], step.get("env", {})) for step in job["steps"]
             if "run" in step and not step.get("name", "").startswith("Install")]
    return "\n".join(install), steps


def gitlab_steps(pipeline):
    """The before_script (the install) and the script of the one job; its secret is a variable of the project."""
    (job,) = pipeline.values()
    return "\n".join(job["before_script"]), [("\n".join(job["script"]), {})]


def package_name():
    """The Debian package's name, as the release lane's package check builds it."""
    version = re.search(r"project\(vexlat VERSION (\S+)", (REPO / "CMakeLists.txt").read_text())[1]
    return f"vexlat_{version}-1_amd64.deb"


def secret(value, key):
    """A step's environment value with the runner's secret filled in."""
    return re.sub(r"\$\{\{\s*secrets\.VEXLAT_API_KEY\s*\}\}", key, str(value))


def run_like_ci(script, cwd, env):
    return subprocess.run(["env", "-i", *(f"{k}={v}" for k, v in env.items()),
                           "bash", "-c", "set -euo pipefail\n" + script],
                          cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True, start_new_session=True, timeout=60)


def test_the_readme_has_both_examples():
    found = examples()
    assert len(found) == 2, "a GitHub Actions workflow and a GitLab CI pipeline"
    assert "jobs" in found[0] and "jobs" not in found[1]


@pytest.mark.parametrize("index, steps_of", [(0, github_steps), (1, gitlab_steps)], ids=["github", "gitlab"])
def test_a_ci_example_pulls_with_the_key_from_its_secret(sandbox, tmp_path, index, steps_of):
    install, steps = steps_of(examples()[index])
    # The install step takes the package by the name the release lane gives it.
    debs = re.findall(r"\./\S*/(vexlat_\S*\.deb)", install)
    assert debs and all(fnmatch.fnmatch(package_name(), deb) for deb in debs), install

    checkout = tmp_path / "checkout"
    checkout.mkdir()
    write_conf(checkout, "", SHOP, "json")  # committed without its key
    bin_folder = tmp_path / "bin"
    bin_folder.mkdir()
    (bin_folder / "vexlat").symlink_to(BINARY)
    # The sandbox's CA stands in for the system's store, which trusts the real service.
    runner = {"PATH": f"{bin_folder}:/usr/bin:/bin", "SSL_CERT_FILE": sandbox.ca_file}
    files = expected_files(SHOP, "json")

    # A second run finds every file as the first left it: nothing written, and the job still passes.
    for written, unchanged in [(4, 0), (0, 4)]:
        stderr = b""
        for script, env in steps:
            environment = dict(runner, **{k: secret(v, sandbox.demo_key) for k, v in env.items()})
            if steps_of is gitlab_steps:
                environment["VEXLAT_API_KEY"] = sandbox.demo_key  # a masked variable of the project
            done = run_like_ci(script, checkout, environment)
            assert done.returncode == 0, (script, done.stdout, done.stderr)
            stderr += done.stderr
        listed = (checkout / "written.txt").read_text().splitlines()
        assert listed == (list(files) if written else [])
        assert stderr.decode().endswith(summary(written, unchanged))
        for relative, content in files.items():
            assert (checkout / relative).read_bytes() == content, relative
    assert {e["api_key"] for e in sandbox.log()} == {sandbox.demo_key}
    assert '"api_key": ""' in (checkout / "vexlat.json").read_text()
