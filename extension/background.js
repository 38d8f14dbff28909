// The toolbar button: collects the active tab's address and its document's HTML and hands them
// to the share sheet through the native-messaging host. A PDF or a picture that the browser shows
// on its own goes by its address alone: the host downloads it and the sheet reads it as a file.

const hostName = "app.cuvo.share";

// Runs inside the page. The address comes from the document itself, after any redirects.
function pageScriptResults() {
  return {
    url: document.location.href,
    html: document.documentElement.outerHTML,
    contentType: document.contentType,
  };
}

// A document of one of these types is shown by the browser itself (its PDF viewer, a bare
// picture); its HTML is the browser's wrapper, not the document.
function isDocumentType(contentType) {
  return (
    contentType === "application/pdf" ||
    (contentType.startsWith("image/") && contentType !== "image/svg+xml")
  );
}

function isWebAddress(address) {
  return typeof address === "string" && /^https?:/i.test(address);
}

// What the host is sent: {"url", "html"} for a page, {"document"} for a PDF or a picture.
async function tabMessage(tab) {
  let injection;
  try {
    [injection] = await chrome.scripting.executeScript({
      target: { tabId: tab.id },
      func: pageScriptResults,
    });
  } catch (error) {
    injection = null;
  }
  const result = injection && injection.result;
  if (!result) {
    // Browsers keep extensions out of their own viewers (Firefox's PDF viewer refuses scripts):
    // a web address that can't be scripted is most likely such a document. The host tells from
    // the bytes it downloads, and says so when they are neither a PDF nor a picture.
    if (isWebAddress(tab.url)) {
      return { document: tab.url };
    }
    throw new Error("This page can’t be read.");
  }
  if (typeof result.contentType === "string" && isDocumentType(result.contentType)) {
    return { document: result.url };
  }
  return { url: result.url, html: result.html };
}

// What Chromium and Firefox say when no host of that name is registered.
const missingHostErrors = ["native messaging host not found", "No such native application"];
const missingHostMessage =
  "cuvo-native-host isn’t installed for this browser: install Cuvo " +
  "(see “Sharing from the desktop and from the browser” in its README).";

function hostErrorMessage(message) {
  if (missingHostErrors.some((known) => message.includes(known))) {
    return missingHostMessage;
  }
  return message;
}

// Each tab whose sheet is open or starting, to a token of that sheet. The host stays until its
// sheet closes, so the port to it is the sheet's life: a second press on such a tab leaves it be.
const openSheets = new Map();

// Starts the sheet on `message`; resolves once the host has, and calls `closed` when the host's
// port ends (the sheet closed, or the host could not start it).
function startSheet(message, closed) {
  return new Promise((resolve, reject) => {
    const port = chrome.runtime.connectNative(hostName);
    let answered = false;
    port.onMessage.addListener((answer) => {
      if (answered) {
        return;
      }
      answered = true;
      if (answer && answer.started === true) {
        resolve();
      } else {
        reject(new Error((answer && answer.error) || "The Cuvo share sheet didn’t start."));
      }
    });
    port.onDisconnect.addListener((ended) => {
      closed();
      if (!answered) {
        answered = true;
        // Chromium reports the reason through lastError, Firefox on the port.
        const error = (ended.error && ended.error.message) ||
          (chrome.runtime.lastError && chrome.runtime.lastError.message) ||
          "The Cuvo share sheet didn’t start.";
        reject(new Error(hostErrorMessage(error)));
      }
    });
    port.postMessage(message);
  });
}

async function shareTab(tab) {
  if (openSheets.has(tab.id)) {
    return;
  }
  const sheet = {};
  openSheets.set(tab.id, sheet);
  const closed = () => {
    if (openSheets.get(tab.id) === sheet) {
      openSheets.delete(tab.id);
    }
  };
  try {
    await startSheet(await tabMessage(tab), closed);
  } catch (error) {
    closed();
    throw error;
  }
}

async function showOutcome(tab, error) {
  const text = error ? "!" : "";
  const title = error ? `Add to Cuvo: ${error.message}` : "Add to Cuvo";
  await chrome.action.setBadgeText({ tabId: tab.id, text });
  await chrome.action.setTitle({ tabId: tab.id, title });
}

chrome.action.onClicked.addListener((tab) => {
  shareTab(tab).then(
    () => showOutcome(tab, null),
    (error) => showOutcome(tab, error),
  );
});

// Reachable from tests that drive the extension without a toolbar.
globalThis.shareTab = shareTab;
