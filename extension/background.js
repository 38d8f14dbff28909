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

async function shareTab(tab) {
  const message = await tabMessage(tab);
  const answer = await chrome.runtime.sendNativeMessage(hostName, message);
  if (!answer || answer.started !== true) {
    throw new Error((answer && answer.error) || "The Cuvo share sheet didn’t start.");
  }
  return answer;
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
