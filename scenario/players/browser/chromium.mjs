// Headless Chromium as the browser player, the page checks and the page's benchmark start it:
// the same flags everywhere, the sandbox left on unless this runs as root (where Chromium's
// sandbox refuses to start), in a temporary folder of its own (private_browser.mjs) that holds
// its profile and stands in for the home folder, so that the browser leaves nothing behind in
// the user's (no crash reports folder, no settings cache).
//
//   const chromium = await startChromium(EXECUTABLE, { name: "browser-player" });
//   ... chromium.browser is puppeteer's Browser ...
//   await chromium.close();
import puppeteer from "puppeteer-core";

import { startPrivateBrowser } from "./private_browser.mjs";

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

export function startChromium(executable, { name = "chromium", args = [] } = {}) {
  return startPrivateBrowser({
    name,
    launch: ({ profile, environment }) => {
      const flags = [...kFlags, `--user-data-dir=${profile}`, ...args];
      if (process.getuid && process.getuid() === 0) {
        flags.push("--no-sandbox"); // Chromium's sandbox refuses to start as root
      }
      flags.push("about:blank"); // the first tab opens on nothing, and loads nothing
      return puppeteer.launch({
        executablePath: executable,
        ignoreDefaultArgs: true,
        args: flags,
        env: environment,
        pipe: true,
        headless: true,
        defaultViewport: null,
      });
    },
  });
}
