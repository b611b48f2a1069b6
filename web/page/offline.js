// The page offline: its service worker keeps the site's files in the browser, so that the page
// comes back with no server, and can be installed as an app. The worker is registered once the
// page has loaded everything, so that it takes the files from the browser's HTTP cache rather
// than fetching them again. A newer build's worker takes over while the page runs on what it
// loaded; the page then says that a reload brings the new version.

const updateNotice = document.getElementById("update-notice");

// Shows the notice along the page's bottom edge, or along its top where the window reaches
// down to the bottom, so that it covers none of the window's controls.
function showUpdateNotice() {
  updateNotice.hidden = false;
  const frame = document.getElementById("frame");
  if (!frame || frame.hidden) {
    return;
  }
  const window = frame.getBoundingClientRect();
  const notice = updateNotice.getBoundingClientRect();
  const covers = notice.top < window.bottom && notice.bottom > window.top;
  updateNotice.classList.toggle("at-top", covers && window.top >= notice.height);
}

export function keepOffline() {
  if (!("serviceWorker" in navigator)) {
    return; // a browser without workers (or a page from a file): the page runs as it is
  }
  const worker = navigator.serviceWorker;
  // A worker already serving this page: a change of worker from now on is a newer build's.
  let served = worker.controller !== null;
  worker.addEventListener("controllerchange", () => {
    if (served) {
      showUpdateNotice();
    }
    served = true;
  });
  worker.register("service-worker.js").then(
    (registration) => {
      // A page left open looks for a newer build whenever it is shown again.
      document.addEventListener("visibilitychange", () => {
        if (document.visibilityState === "visible") {
          registration.update().catch(() => {});
        }
      });
    },
    () => {}, // no worker (storage refused, say): the page runs as it is, online
  );
}
