// The page side of the web build, run before the game starts: the command line from the page
// address, the saved data folder from IndexedDB, and sound unlocked on the first touch.
var Module = typeof Module !== 'undefined' ? Module : {};
(function () {
  var statusBox = document.getElementById('status');
  var stopped = function () { return typeof kneadStopped === 'function' && kneadStopped(); };
  Module.canvas = document.getElementById('canvas');
  Module.setStatus = function (text) {
    // A problem the page has shown stays in view.
    if (statusBox && !stopped()) statusBox.textContent = text || '';
  };
  Module.setStatus('Loading…');

  // Only these address settings reach the game, each checked against its form, so the page
  // address cannot hand the game any other flag.
  var args = ['--data-dir', '/data', '--content', '/content'];
  var query = new URLSearchParams(window.location.search);
  var forms = { bot: /^[a-z]{1,16}$/, levels: /^[0-9]{1,4}$/, seed: /^[0-9]{1,20}$/, quality: /^(low|medium|high)$/ };
  Object.keys(forms).forEach(function (key) {
    var value = query.get(key);
    if (value === null) return;
    if (!forms[key].test(value)) {
      console.warn('knead: ignoring ?' + key + '=' + value.slice(0, 32));
      return;
    }
    args.push('--' + key, value);
  });
  Module.arguments = args;

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    ENV.SDL_VIDEODRIVER = 'emscripten';
    // The data folder lives in IndexedDB; the game starts once the saved copy is loaded.
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    addRunDependency('knead-data');
    FS.syncfs(true, function (error) {
      if (error) console.warn('knead: saved data could not be read: ' + error);
      removeRunDependency('knead-data');
    });
  });

  // Called by the game after each save: copies the data folder to IndexedDB. A save during a
  // copy is followed by one more copy.
  var syncing = false, again = false;
  Module.kneadSyncData = function () {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (error) {
      syncing = false;
      if (error) console.warn('knead: saving to the browser failed: ' + error);
      else Module.kneadSaves = (Module.kneadSaves || 0) + 1;
      if (again) { again = false; Module.kneadSyncData(); }
    });
  };

  // Browsers start sound only after a touch, click or key: resume the game's audio then.
  function unlockAudio() {
    if (typeof AL === 'undefined' || !AL.contexts) return;
    Object.keys(AL.contexts).forEach(function (id) {
      var c = AL.contexts[id];
      if (c && c.audioCtx && c.audioCtx.state === 'suspended') c.audioCtx.resume();
    });
  }
  ['pointerdown', 'touchend', 'keydown'].forEach(function (type) {
    window.addEventListener(type, unlockAudio, { capture: true, passive: true });
  });

  Module.onRuntimeInitialized = function () {
    Module.kneadStarted = true;
    Module.setStatus('');
    if (typeof kneadKeepOfflineCopy === 'function') kneadKeepOfflineCopy();
  };
  Module.onAbort = function (what) {
    if (typeof kneadProblem === 'function' && !stopped())
      kneadProblem('The game stopped.', 'Reload the page to start it again. (' + what + ')');
  };
})();
