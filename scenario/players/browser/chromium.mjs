// Headless Chromium as the browser player, the page checks and the page's benchmark start it:
// the same flags everywhere, the sandbox left on unless this runs as root (where Chromium's
// sandbox refuses to start), and a temporary folder of its own that holds its profile and
// stands in for the home folder, so that the browser leaves nothing behind in the user's
// (no crash reports folder, no settings cache). The folder is removed when the browser is
// closed, and also when it fails to start.
//
//   const chromium = await startChromium(EXECUTABLE, { name: "browser-player" });
//   ... chromium.browser is puppeteer's Browser ...
//   await chromium.close();
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";

import puppeteer from "puppeteer-core";

const kFlags = [
  "--headless",
  "--disable-gpu",
  "--no-first-run",
  "--no-default-browser-check",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--disable-breakpad",
  "--hide-scrollbars",
  "--password-store=basic", // no keyring asked for
  "--use-mock-keychain",
];

// A browser that does not close within this many seconds is ended.
const kCloseSeconds = 5;

export async function startChromium(executable, { name = "chromium", args = [] } = {}) {
  const folder = await mkdtemp(join(tmpdir(), `${name}-`));
  const profile = join(folder, "profile");
  const home = join(folder, "home");
  const environment = {
    ...process.env,
    HOME: home,
    XDG_CONFIG_HOME: join(home, ".config"),
    XDG_CACHE_HOME: join(home, ".cache"),
    XDG_DATA_HOME: join(home, ".local", "share"),
  };
  let browser = null;
  const close = async () => {
    if (browser) {
      let timer;
      const closed = browser.close().catch(() => {});
      const late = new Promise((done) => {
        timer = setTimeout(done, kCloseSeconds * 1000, "late");
      });
      if ((await Promise.race([closed, late])) === "late") {
        browser.process()?.kill("SIGKILL");
      }
      clearTimeout(timer);
      browser = null;
    }
    await rm(folder, { recursive: true, force: true });
  };
  try {
    await mkdir(environment.XDG_CONFIG_HOME, { recursive: true });
    await mkdir(environment.XDG_CACHE_HOME, { recursive: true });
    const flags = [...kFlags, `--user-data-dir=${profile}`, ...args];
    if (process.getuid && process.getuid() === 0) {
      flags.push("--no-sandbox"); // Chromium's sandbox refuses to start as root
    }
    flags.push("about:blank"); // the first tab opens on nothing, and loads nothing
    browser = await puppeteer.launch({
      executablePath: executable,
      ignoreDefaultArgs: true,
      args: flags,
      env: environment,
      pipe: true,
      headless: true,
      defaultViewport: null,
    });
  } catch (error) {
    await close();
    throw error;
  }
  // Ended from outside (a test's time out, Ctrl+C): the browser and its folder go too.
  for (const signal of ["SIGINT", "SIGTERM", "SIGHUP"]) {
    process.once(signal, () => {
      close().finally(() => process.exit(128 + (signal === "SIGINT" ? 2 : signal === "SIGTERM" ? 15 : 1)));
    });
  }
  return { browser, close, folder };
}
