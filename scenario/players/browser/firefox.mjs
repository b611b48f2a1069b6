// Headless Firefox, driven over WebDriver BiDi, for the page checks: startFirefox has the shape
// of startChromium (chromium.mjs), so that a check runs in either. Firefox gets a temporary
// folder of its own (private_browser.mjs) that holds its profile and stands in for the home
// folder and the temporary folder (its caches, its .mozilla folder, its crash reports), so
// that it leaves nothing behind in the user's. The profile's user.js switches off everything that would reach the network on its own
// (updates, telemetry, the captive portal and connectivity checks, safe browsing, remote
// settings), and Firefox is told to refuse any connection to another machine besides.
//
//   const firefox = await startFirefox(EXECUTABLE, { name: "page-test" });
//   ... firefox.browser is puppeteer's Browser ...
//   await firefox.close();
import { join } from "node:path";

import puppeteer from "puppeteer-core";

import { startPrivateBrowser } from "./private_browser.mjs";

// Firefox reads these from the profile's user.js (puppeteer writes them there, after its own
// for automation). An address that must hold something points at nothing that answers.
const kNowhere = "data:,";
const kPreferences = {
  // Updates of the browser, its add-ons, its system add-ons and its media plug-ins.
  "app.update.auto": false,
  "app.update.enabled": false,
  "app.update.checkInstallTime": false,
  "app.update.disabledForTesting": true,
  "extensions.update.enabled": false,
  "extensions.systemAddon.update.enabled": false,
  "extensions.getAddons.cache.enabled": false,
  "extensions.blocklist.enabled": false,
  "media.gmp-manager.updateEnabled": false,
  "media.gmp-manager.url": kNowhere,
  "browser.search.update": false,
  // Telemetry, data reporting, studies and experiments.
  "toolkit.telemetry.enabled": false,
  "toolkit.telemetry.unified": false,
  "toolkit.telemetry.archive.enabled": false,
  "toolkit.telemetry.server": kNowhere,
  "datareporting.healthreport.uploadEnabled": false,
  "datareporting.policy.dataSubmissionEnabled": false,
  "app.shield.optoutstudies.enabled": false,
  "app.normandy.enabled": false,
  "app.normandy.api_url": "",
  "messaging-system.rsexperimentloader.enabled": false,
  "browser.ping-centre.telemetry": false,
  "browser.newtabpage.activity-stream.feeds.telemetry": false,
  "browser.newtabpage.activity-stream.telemetry": false,
  // The captive portal and connectivity checks.
  "network.captive-portal-service.enabled": false,
  "network.connectivity-service.enabled": false,
  "captivedetect.canonicalURL": kNowhere,
  // Safe browsing and its lists.
  "browser.safebrowsing.malware.enabled": false,
  "browser.safebrowsing.phishing.enabled": false,
  "browser.safebrowsing.downloads.enabled": false,
  "browser.safebrowsing.downloads.remote.enabled": false,
  "browser.safebrowsing.blockedURIs.enabled": false,
  "browser.safebrowsing.provider.google.updateURL": kNowhere,
  "browser.safebrowsing.provider.google4.updateURL": kNowhere,
  "browser.safebrowsing.provider.mozilla.updateURL": kNowhere,
  // Remote settings (block lists, certificates' revocations and the like): this address, with
  // the browser's connections kept to this machine (below), is the one at which it fetches none.
  "services.settings.server": "data:,#remote-settings-dummy/v1",
  "security.remote_settings.crlite_filters.enabled": false,
  "security.remote_settings.intermediates.enabled": false,
  "security.OCSP.enabled": 0,
  // Guesses ahead of the page, name lookups over HTTPS, the region and the time servers.
  "network.dns.disablePrefetch": true,
  "network.prefetch-next": false,
  "network.predictor.enabled": false,
  "network.http.speculative-parallel-limit": 0,
  "network.trr.mode": 5,
  "browser.region.network.url": "",
  "browser.region.update.enabled": false,
  "network.sntp.pools": "",
  "geo.provider.network.url": kNowhere,
  // The new tab page's own contents, and what the browser shows the first time.
  "browser.newtabpage.enabled": false,
  "browser.newtabpage.activity-stream.feeds.system.topstories": false,
  "browser.newtabpage.activity-stream.feeds.topsites": false,
  "browser.topsites.contile.enabled": false,
  "browser.aboutwelcome.enabled": false,
  "browser.startup.homepage_override.mstone": "ignore",
  "startup.homepage_welcome_url": "about:blank",
  "datareporting.policy.firstRunURL": "",
  "browser.shell.checkDefaultBrowser": false,
};

export function startFirefox(executable, { name = "firefox", args = [] } = {}) {
  return startPrivateBrowser({
    name,
    environment: (folder) => ({
      TMPDIR: join(folder, "tmp"),
      MOZ_CRASHREPORTER_DISABLE: "1", // no crash reporter, no report sent
      // Firefox's own switch that refuses every connection to another machine; with it the
      // preferences' addresses above are taken, where a release build would otherwise keep to
      // some of its own.
      MOZ_DISABLE_NONLOCAL_CONNECTIONS: "1",
    }),
    folders: (environment) => [environment.TMPDIR],
    launch: ({ profile, environment }) =>
      puppeteer.launch({
        browser: "firefox",
        protocol: "webDriverBiDi",
        executablePath: executable,
        ignoreDefaultArgs: true,
        // --no-remote: this browser is no other Firefox's window, and no other Firefox's is its.
        args: ["--headless", "--no-remote", "--profile", profile, ...args, "about:blank"],
        extraPrefsFirefox: kPreferences,
        env: environment,
        headless: true,
        defaultViewport: null,
      }),
    // The first tab of a headless Firefox never has the window's focus: its document.hasFocus()
    // is false, and its buttons take no key (Return, Space). A tab opened through the driver
    // has it: that one stands in for the first.
    async ready(browser) {
      const [first] = await browser.pages();
      await browser.newPage();
      await first.close();
    },
  });
}

// The flag that lets setLanguages and pressKey below reach the browser's own side: with it the
// browser's own (privileged) scripts can be run over its driver's connection, which only this
// process holds, on an address of this machine alone.
export const kBrowserSideFlag = "--remote-allow-system-access";

// What the browser's own side hands the page (a key, an input method's text) reaches the
// page's process by a path of its own, not the driver's: a request of the driver's sent after
// it, such as one that reads the page, may be answered before the page has had it. Each input
// below is sent with `send` and waits until the page has had `event` (of the events it makes,
// the last that the page acts on) and its own handlers of that event have run.
const kHeardSeconds = 20;

async function untilThePageHas(page, event, send) {
  await page.evaluate(
    (name, seconds) => {
      window.browserSideInput = new Promise((done, fail) => {
        const late = setTimeout(() => fail(new Error(`the page had no ${name} within ${seconds} s`)), seconds * 1000);
        const heard = () => {
          clearTimeout(late);
          setTimeout(done); // once the event's dispatch, and every handler of it, is over
        };
        window.addEventListener(name, heard, { once: true, capture: true });
      });
    },
    event,
    kHeardSeconds,
  );
  await send();
  await page.evaluate(() => window.browserSideInput);
}

// Runs a function on the browser's own side (its window around the pages), with the arguments
// given as strings. The browser must have been started with kBrowserSideFlag.
async function onBrowserSide(page, functionDeclaration, ...strings) {
  // puppeteer keeps its WebDriver BiDi session to itself: it is reached through the page.
  const session = page.mainFrame().browsingContext.userContext.browser.session;
  const tree = await session.send("browsingContext.getTree", { "moz:scope": "chrome", maxDepth: 0 });
  const window = tree.result.contexts[0]?.context;
  if (!window) {
    throw new Error("Firefox shows no window of its own to run in");
  }
  const outcome = await session.send("script.callFunction", {
    functionDeclaration,
    arguments: strings.map((value) => ({ type: "string", value })),
    target: { context: window },
    awaitPromise: false,
  });
  if (outcome.result.type !== "success") {
    throw new Error(`Firefox did not run ${functionDeclaration}: ${JSON.stringify(outcome.result)}`);
  }
}

// The browser's languages, as its user sets them in its settings (a list such as
// "zh-TW,en"): the page sees them in navigator.languages once the setting has reached it,
// which this waits for. WebDriver BiDi's own locale emulation takes a single language, where a
// list decides which one the page speaks.
export async function setLanguages(page, languages) {
  await onBrowserSide(page, "(languages) => Services.prefs.setStringPref('intl.accept_languages', languages)", languages);
  await page.waitForFunction((wanted) => navigator.languages.join() === wanted, { timeout: kHeardSeconds * 1000 }, languages);
}

// Firefox's own input of keys and of input methods (a text input processor) on its window,
// which hands what it is given to the page with the keyboard as it does a keyboard's or an
// input method's: an expression that gives it and the window. One is kept for the browser's
// life, so that a composition it begins is the one it commits.
const kInput = `(() => {
  const window = Services.wm.getMostRecentWindow("navigator:browser");
  globalThis.pageInput ??= Cc["@mozilla.org/text-input-processor;1"].createInstance(Ci.nsITextInputProcessor);
  if (!globalThis.pageInput.beginInputTransactionForTests(window)) {
    throw new Error("another input of keys is under way");
  }
  return [globalThis.pageInput, window];
})()`;

// A key pressed and released that WebDriver BiDi has no name for (its keys are those that type
// a character and a fixed set of others; the menu key is not among them).
export async function pressKey(page, key, code, keyCode) {
  const send = () =>
    onBrowserSide(
      page,
      `(key, code, keyCode) => {
        const [input, window] = ${kInput};
        const event = new window.KeyboardEvent("", { key, code, keyCode: Number(keyCode) });
        input.keydown(event);
        input.keyup(event);
      }`,
      key,
      code,
      String(keyCode),
    );
  // The press is what the page acts on; Firefox hands it no release of the menu key.
  await untilThePageHas(page, "keydown", send);
}

// An input method's text while it composes, the cursor at its end: shown, not yet typed.
// WebDriver BiDi has no input method.
export async function compose(page, text) {
  const send = () =>
    onBrowserSide(
      page,
      `(text) => {
        const [input] = ${kInput};
        input.setPendingCompositionString(text);
        input.appendClauseToPendingComposition(text.length, input.ATTR_RAW_CLAUSE);
        input.setCaretInPendingComposition(text.length);
        input.flushPendingComposition();
      }`,
      text,
    );
  await untilThePageHas(page, "compositionupdate", send);
}

// An input method's commit: the text it composed replaced by the one chosen, or the text typed
// at once where it composed none.
export async function commit(page, text) {
  const send = () => onBrowserSide(page, `(text) => { const [input] = ${kInput}; input.commitCompositionWith(text); }`, text);
  await untilThePageHas(page, "compositionend", send);
}
