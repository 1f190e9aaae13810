#pragma once
// How long a test waits for a process, a thread or an event before it calls
// it a hang. A loaded machine, a sanitizer build or both may be many times
// slower than a developer's; a test fails on a wrong event or order, never
// on slowness, so only a hang reaches this.
constexpr int HangMs = 60000;
