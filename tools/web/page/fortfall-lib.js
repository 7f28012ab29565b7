// What the game asks of the browser, for emscripten's --js-library: the save on IndexedDB, sound that
// starts on a phone, the log on the console, opening an address in a new tab, the device's memory and
// network. One game per device is one-game.js.
mergeInto(LibraryManager.library, {
  // The save folder (IDBFS, mounted and read in by the page before the game starts) is written back to
  // IndexedDB after a frame that changed the save, at most once in two seconds while the game plays (a
  // battle saves its counters and a castle part's damage at every hit), and at once when the page is
  // hidden or left. IDBFS copies each changed file whole, so only the save's own files go: the database
  // and, should a transaction ever be cut off mid-way, its rollback journal, the consent status and the
  // advert pacing. Anything else in the folder (the local analytics log, a write-ahead log or lock file of
  // an older build) stays in the page's memory and leaves IndexedDB at the first write-back. One
  // write-back runs at a time; changes made meanwhile get one more after it. A page that another page has
  // taken over from writes nothing.
  $FortfallSave: {
    folder: null,
    kept: {},  // full path -> true
    stamp: "",
    running: false,
    again: false,
    flushed: [],  // called when the write-backs running now are done
    lastStart: -Infinity,  // Date.now() of the last write-back's start
    later: null,  // the timer of a write-back held back by the interval
    intervalMs: 2000,
    // Names, sizes and modification times of the save's files: what changes with every write.
    currentStamp: function () {
      var parts = [];
      Object.keys(FortfallSave.kept).sort().forEach(function (path) {
        try {
          var st = FS.stat(path);
          parts.push(path + ":" + st.size + ":" + st.mtime.getTime());
        } catch (e) {}  // not there: a journal between transactions
      });
      return parts.join("|");
    },
    // IDBFS's own reconcile, with the folder's files narrowed to the save's.
    writeBack: function (done) {
      var mount;
      try {
        mount = FS.lookupPath(FortfallSave.folder).node.mount;
      } catch (e) {
        return done(e);
      }
      IDBFS.getLocalSet(mount, function (error, local) {
        if (error) return done(error);
        var entries = {};
        Object.keys(local.entries).forEach(function (path) {
          if (FortfallSave.kept[path]) entries[path] = local.entries[path];
        });
        local.entries = entries;
        IDBFS.getRemoteSet(mount, function (error, remote) {
          if (error) return done(error);
          IDBFS.reconcile(local, remote, done);
        });
      });
    },
    sync: function () {
      if (Module.fortfallStopped) return;
      if (FortfallSave.running) {
        FortfallSave.again = true;
        return;
      }
      FortfallSave.running = true;
      FortfallSave.lastStart = Date.now();
      FortfallSave.stamp = FortfallSave.currentStamp();
      FortfallSave.writeBack(function (error) {
        FortfallSave.running = false;
        if (error) {
          console.error("save: cannot write the save to the browser's storage (" + error + ")");
          FortfallSave.stamp = "";  // try again after the next frame
        }
        if (FortfallSave.again && !Module.fortfallStopped) {
          FortfallSave.again = false;
          FortfallSave.sync();
          return;
        }
        FortfallSave.again = false;
        var waiting = FortfallSave.flushed.splice(0);
        waiting.forEach(function (then) { then(); });
      });
    },
    // After a frame: a write-back if the save changed, unless one started less than the interval ago (then
    // a timer writes it, even if no frame comes). `now` skips the interval.
    syncIfChanged: function (now) {
      if (FortfallSave.folder === null || Module.fortfallStopped) return false;
      if (FortfallSave.currentStamp() === FortfallSave.stamp) return false;
      var wait = FortfallSave.lastStart + FortfallSave.intervalMs - Date.now();
      if (!now && wait > 0) {
        if (FortfallSave.later === null) {
          FortfallSave.later = setTimeout(function () {
            FortfallSave.later = null;
            FortfallSave.syncIfChanged(true);
          }, wait);
        }
        return false;
      }
      FortfallSave.sync();
      return true;
    },
    // Writes back what changed and calls `then` once it is in IndexedDB (or failed to get there).
    flush: function (then) {
      FortfallSave.flushed.push(then);
      if (FortfallSave.running) {
        if (FortfallSave.currentStamp() !== FortfallSave.stamp) FortfallSave.again = true;
        return;
      }
      if (FortfallSave.currentStamp() !== FortfallSave.stamp) {
        FortfallSave.sync();
        return;
      }
      var waiting = FortfallSave.flushed.splice(0);
      waiting.forEach(function (done) { done(); });
    },
  },
  $FortfallSave__deps: ["$FS", "$IDBFS"],
  ff_web_save_watch__deps: ["$FortfallSave"],
  ff_web_save_watch: function (folder, names) {
    FortfallSave.folder = UTF8ToString(folder);
    UTF8ToString(names).split("\n").forEach(function (name) {
      if (name) FortfallSave.kept[FortfallSave.folder + "/" + name] = true;
    });
    // The first write-back after the page opens takes whatever the folder no longer keeps out of IndexedDB.
    FortfallSave.stamp = "";
    Module.fortfallFlushSave = FortfallSave.flush;
    var now = function () { FortfallSave.syncIfChanged(true); };
    window.addEventListener("pagehide", now);
    document.addEventListener("visibilitychange", function () {
      if (document.visibilityState === "hidden") now();
    });
  },
  ff_web_save_sync_if_changed__deps: ["$FortfallSave"],
  ff_web_save_sync_if_changed: function (now) { return FortfallSave.syncIfChanged(now) ? 1 : 0; },

  // SDL's audio calls this with its context (in place of emscripten's own, which tries once, on the first
  // touchstart: a phone grants a page sound only at the end of a touch, a click or a key). The context is
  // resumed inside every such gesture until it runs, and again whenever something stopped it (another
  // app's sound, a call); it is held while the page is hidden, and for good once another page of the
  // game has taken over.
  $autoResumeAudioContext: function (ctx) {
    var contexts = Module.fortfallAudio || (Module.fortfallAudio = []);
    contexts.push(ctx);
    var resume = function () {
      if (Module.fortfallStopped || document.visibilityState === "hidden") return;
      if (ctx.state === "running" || ctx.state === "closed") return;
      var started = ctx.resume();
      if (started && started.catch) started.catch(function () {});
    };
    ["touchend", "click", "pointerup", "mouseup", "keydown"].forEach(function (type) {
      window.addEventListener(type, resume, true);
    });
    document.addEventListener("visibilitychange", function () {
      if (document.visibilityState === "hidden") {
        if (ctx.state === "running") ctx.suspend().catch(function () {});
      } else {
        resume();  // allowed once the page has had a gesture; otherwise the next gesture does it
      }
    });
    // Made after the player's first tap (the page was already active): it may start at once.
    if (navigator.userActivation && navigator.userActivation.hasBeenActive) resume();
  },

  // The log's levels on the console's: debug lines as logs (errors reach console.error through stderr).
  ff_web_console_log: function (line) { console.log(UTF8ToString(line)); },

  // A new tab, its page cut off from ours. False when the browser refused (a pop-up blocker).
  ff_web_open_url: function (url) {
    var tab = window.open(UTF8ToString(url), "_blank");
    if (!tab) return 0;
    try { tab.opener = null; } catch (e) {}
    return 1;
  },

  // navigator.deviceMemory is in gigabytes, rounded by the browser (0.25 to 8); 0 where it is not told.
  ff_web_device_memory_mb: function () {
    var gb = typeof navigator !== "undefined" ? navigator.deviceMemory : undefined;
    return typeof gb === "number" && gb > 0 ? Math.round(gb * 1024) : 0;
  },

  // 0 offline, 1 on a mobile network (where the browser says so), 2 otherwise online.
  ff_web_reachability: function () {
    if (typeof navigator === "undefined" || navigator.onLine === false) return 0;
    var connection = navigator.connection;
    if (connection && connection.type === "cellular") return 1;
    return 2;
  },
});
