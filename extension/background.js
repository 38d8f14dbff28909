// The toolbar button: collects the active tab's address and its document's HTML and hands them
// to the share sheet through the native-messaging host.

const hostName = "app.cuvo.share";

// Runs inside the page. The address comes from the document itself, after any redirects.
function pageScriptResults() {
  return { url: document.location.href, html: document.documentElement.outerHTML };
}

async function shareTab(tab) {
  const [injection] = await chrome.scripting.executeScript({
    target: { tabId: tab.id },
    func: pageScriptResults,
  });
  if (!injection || !injection.result) {
    throw new Error("This page can’t be read.");
  }
  const answer = await chrome.runtime.sendNativeMessage(hostName, injection.result);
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
