// One game per device, as on the desktop: the save is one, so one page plays on it at a time. The page
// that holds the browser's lock "fortfall-game" plays. Another page of the game (a second tab, the
// installed app beside a tab) says the game is open elsewhere and offers to play here; taking over asks
// the playing page to write its save back and stop, and only then reads the save. A playing page that
// does not answer (a frozen background tab) has the lock taken from it after a few seconds. Without the
// Web Locks API (a page served over plain http from another computer) every page plays, and the
// console says so. Included in index.js (--pre-js); the page calls FortfallOneGame.claim(start).
var FortfallOneGame = (function () {
  var LOCK = "fortfall-game";
  var RELOAD_GRACE_MS = 1500;  // the page before a reload may hold the lock a moment longer
  var ANSWER_MS = 4000;        // how long a playing page has to hand over before the lock is taken
  var channel = typeof BroadcastChannel === "function" ? new BroadcastChannel(LOCK) : null;
  var state = "waiting";       // waiting, playing, offered, taking, handing, stopped
  var release = null;

  // A stopped page runs no frame, plays no sound and writes nothing (fortfall-lib.js reads the flag); a
  // page handing over runs no frame while its last write-back goes.
  Module.preMainLoop = function () { return !(Module.fortfallStopped || Module.fortfallHandingOver); };

  function showPanel(text, more, button, onPress) {
    document.getElementById("elsewhere-text").textContent = text;
    document.getElementById("elsewhere-more").textContent = more;
    var press = document.getElementById("elsewhere-play");
    press.textContent = button;
    press.disabled = false;
    press.onclick = function () {
      press.disabled = true;
      onPress();
    };
    document.getElementById("elsewhere").hidden = false;
    if (Module.setStatus) Module.setStatus("");
  }

  // Resolves once the lock is this page's (calling `granted` first); rejects when it was not granted.
  // The lock stays this page's until it hands over, or until another page takes it.
  function request(options, granted) {
    var got = false;
    return new Promise(function (resolve, reject) {
      navigator.locks.request(LOCK, options, function () {
        got = true;
        state = "playing";
        document.getElementById("elsewhere").hidden = true;
        granted();
        resolve();
        return new Promise(function (letGo) { release = letGo; });
      }).then(null, function (error) {
        if (!got) reject(error);
        else if (state === "playing") stop();  // taken from us
      });
    });
  }

  function stop() {
    state = "stopped";
    Module.fortfallStopped = true;
    (Module.fortfallAudio || []).forEach(function (ctx) {
      if (ctx.state === "running") ctx.suspend().catch(function () {});
    });
    console.log("one game: stopped, the game is open in another tab");
    showPanel("Fortfall is now open in another tab.", "Your progress went with it.", "Play here", function () {
      location.reload();
    });
  }

  // Asked by a page that takes over: the save goes to IndexedDB, then the lock goes with it.
  function handOver() {
    state = "handing";
    var done = function () {
      stop();
      if (release) release();
    };
    Module.fortfallHandingOver = true;
    if (Module.fortfallFlushSave) Module.fortfallFlushSave(done);
    else done();
  }
  if (channel) {
    channel.onmessage = function (event) {
      if (event.data && event.data.type === "hand-over" && state === "playing") handOver();
    };
  }

  function takeOver(start) {
    state = "taking";
    document.getElementById("elsewhere-more").textContent = "Taking over…";
    if (channel) channel.postMessage({ type: "hand-over" });
    var wait = new AbortController();
    var timer = setTimeout(function () { wait.abort(); }, ANSWER_MS);
    request({ signal: wait.signal }, function () { clearTimeout(timer); start(); }).catch(function () {
      console.log("one game: the other page did not answer; taking the game from it");
      request({ steal: true }, start);
    });
  }

  function offer(start) {
    state = "offered";
    console.log("one game: the game is open in another tab");
    showPanel("Fortfall is open in another tab.", "Play here and the other tab stops; your progress comes along.",
              "Play here", function () { takeOver(start); });
  }

  return {
    // Calls `start` once this page may play: at once when no other page plays, else after the player
    // chose to play here and the other page handed over.
    claim: function (start) {
      if (!navigator.locks) {
        console.log("one game: this page cannot lock the game (no Web Locks here: served over plain http?); " +
                    "another tab of the game could overwrite this one's save");
        start();
        return;
      }
      var wait = new AbortController();
      var timer = setTimeout(function () { wait.abort(); }, RELOAD_GRACE_MS);
      request({ signal: wait.signal }, function () { clearTimeout(timer); start(); }).catch(function () { offer(start); });
    },
  };
})();
