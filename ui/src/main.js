// The page's entry: the style sheet, then the one component mounted on #app.
import { createApp } from "vue";
import "./style.css";
import App from "./App.vue";

createApp(App).mount("#app");
