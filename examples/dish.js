// Paints a photo-like dish on a canvas: a wooden table, a plate, noodles, sauce and leaves.
// Seeded, so every rendering of the examples is the same.
function paintDish(canvas, seed, palette) {
  const ctx = canvas.getContext("2d");
  const w = canvas.width, h = canvas.height;
  let state = seed >>> 0;
  const random = () => ((state = (state * 1664525 + 1013904223) >>> 0) / 4294967296);

  // Table: planks with grain.
  for (let y = 0; y < h; y += 2) {
    for (let x = 0; x < w; x += 2) {
      const plank = Math.floor(y / (h / 5));
      const grain = Math.sin(x * 0.05 + plank * 3 + Math.sin(y * 0.3) * 0.8) * 18;
      const noise = (random() - 0.5) * 30;
      const base = 120 + plank * 6 + grain + noise;
      ctx.fillStyle = `rgb(${base + 40},${base - 5},${base - 55})`;
      ctx.fillRect(x, y, 2, 2);
    }
  }
  const cx = w / 2, cy = h / 2, r = Math.min(w, h) * 0.42;
  // Plate with a shadow and a rim.
  ctx.fillStyle = "rgba(40,20,10,0.45)";
  ctx.beginPath(); ctx.ellipse(cx + 12, cy + 14, r, r, 0, 0, Math.PI * 2); ctx.fill();
  const plate = ctx.createRadialGradient(cx - r * 0.3, cy - r * 0.3, r * 0.1, cx, cy, r);
  plate.addColorStop(0, "#ffffff"); plate.addColorStop(0.8, "#e8e6e0"); plate.addColorStop(1, "#b9b5aa");
  ctx.fillStyle = plate;
  ctx.beginPath(); ctx.arc(cx, cy, r, 0, Math.PI * 2); ctx.fill();
  // Noodles.
  for (let i = 0; i < 260; i++) {
    const a = random() * Math.PI * 2, d = Math.sqrt(random()) * r * 0.62;
    const x = cx + Math.cos(a) * d, y = cy + Math.sin(a) * d;
    const shade = 190 + Math.floor(random() * 50);
    ctx.strokeStyle = `rgb(${shade},${shade - 30},${palette.noodle})`;
    ctx.lineWidth = 3 + random() * 2;
    ctx.beginPath(); ctx.moveTo(x, y);
    ctx.bezierCurveTo(x + (random() - 0.5) * 80, y + (random() - 0.5) * 80,
                      x + (random() - 0.5) * 80, y + (random() - 0.5) * 80,
                      x + (random() - 0.5) * 60, y + (random() - 0.5) * 60);
    ctx.stroke();
  }
  // Sauce and tomatoes.
  for (let i = 0; i < 40; i++) {
    const a = random() * Math.PI * 2, d = Math.sqrt(random()) * r * 0.5;
    ctx.fillStyle = `rgba(${180 + Math.floor(random() * 60)},${30 + Math.floor(random() * 30)},20,0.85)`;
    ctx.beginPath();
    ctx.arc(cx + Math.cos(a) * d, cy + Math.sin(a) * d, 6 + random() * 14, 0, Math.PI * 2);
    ctx.fill();
  }
  // Leaves.
  for (let i = 0; i < 14; i++) {
    const a = random() * Math.PI * 2, d = Math.sqrt(random()) * r * 0.45;
    ctx.fillStyle = `rgb(40,${110 + Math.floor(random() * 60)},40)`;
    ctx.beginPath();
    ctx.ellipse(cx + Math.cos(a) * d, cy + Math.sin(a) * d, 14, 7, random() * Math.PI, 0, Math.PI * 2);
    ctx.fill();
  }
}
