// What starting Chromium (chromium.mjs) and Firefox (firefox.mjs) have in common: a temporary
// folder of the browser's own that holds its profile and stands in for the home folder, so
// that the browser leaves nothing behind in the user's (no settings, caches or crash reports
// in ~/.config, ~/.cache or ~/.mozilla); a close that ends a browser which does not close in
// time; and the folder removed when the browser is closed, when it fails to start, and when
// this process is ended from outside (a test's time out, Ctrl+C).
//
//   const started = await startPrivateBrowser({
//     name: "page-test",
//     environment: (folder) => ({ TMPDIR: join(folder, "tmp") }),  // more of the browser's own
//     folders: (environment) => [environment.TMPDIR],                // made before it starts
//     launch: ({ profile, environment }) => puppeteer.launch({ ... }),
//     ready: async (browser) => { ... },                             // run before it is handed out
//   });
//   ... started.browser is puppeteer's Browser, started.folder the browser's folder ...
//   await started.close();
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { constants, tmpdir } from "node:os";
import { join } from "node:path";

// A browser that does not close within this many seconds is ended.
const kCloseSeconds = 5;

export async function startPrivateBrowser({ name, environment = () => ({}), folders = () => [], launch, ready = async () => {} }) {
  const folder = await mkdtemp(join(tmpdir(), `${name}-`));
  const profile = join(folder, "profile");
  const home = join(folder, "home");
  const variables = {
    ...process.env,
    HOME: home,
    XDG_CONFIG_HOME: join(home, ".config"),
    XDG_CACHE_HOME: join(home, ".cache"),
    XDG_DATA_HOME: join(home, ".local", "share"),
    XDG_STATE_HOME: join(home, ".local", "state"),
    ...environment(folder),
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
    for (const needed of [profile, variables.XDG_CONFIG_HOME, variables.XDG_CACHE_HOME, ...folders(variables)]) {
      await mkdir(needed, { recursive: true });
    }
    browser = await launch({ profile, environment: variables });
    await ready(browser);
  } catch (error) {
    await close();
    throw error;
  }
  for (const signal of ["SIGINT", "SIGTERM", "SIGHUP"]) {
    process.once(signal, () => {
      close().finally(() => process.exit(128 + constants.signals[signal]));
    });
  }
  return { browser, close, folder };
}
